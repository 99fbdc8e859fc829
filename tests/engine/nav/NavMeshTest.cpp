/*
 * Checks how the navigation mesh is built from triangles and how it answers route and
 * nearest-point queries. The fixture builds a mesh of the two-room floor and the tests query it
 * directly, without making it the active one. Expected positions follow from the floor's
 * measurements, less the clearance the agent's radius takes from its edges. The later tests build
 * their own meshes to vary the settings, to pass unsound triangles, and to check how sources are
 * gathered from a hierarchy.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "apps/bundle/GlbBuilder.h"
#include "engine/assets/GltfModel.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSources.h"
#include "engine/render/Mesh.h"
#include "tests/engine/nav/NavFloor.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

class NavMeshTest : public test::WorldTest {
 protected:
  void SetUp() override {
    test::WorldTest::SetUp();
    std::string error;
    mesh_ = NavMesh::Build(CollectNavMeshSources(*test::MakeTwoRoomFloor()), NavMeshSettings{}, error);
    ASSERT_TRUE(mesh_) << error;
  }
  std::shared_ptr<NavMesh> mesh_;
};

TEST_F(NavMeshTest, RouteBetweenTheRoomsGoesThroughTheDoorway) {
  Vec3 start(-8, 0, -3), end(8, 0, -3);
  std::vector<Vec3> corners;
  ASSERT_EQ(mesh_->FindPath(start, end, corners), NavPathStatus::Ok);
  // The doorway is offset from both ends, so the route has to bend at each side of it: start, two
  // bends and end make four.
  ASSERT_GE(corners.size(), 4u);
  EXPECT_LT(glm::distance(corners.front(), start), 0.1f);
  EXPECT_LT(glm::distance(corners.back(), end), 0.1f);
  bool throughDoor = false;
  for (Vec3 c : corners) {
    EXPECT_NEAR(c.y, 0, 0.1f);
    // The doorway spans x -1..1 and z 2..4; the extra half metre in x admits bends just inside
    // either room.
    throughDoor |= std::abs(c.x) <= 1.5f && c.z > 2 && c.z < 4;
  }
  EXPECT_TRUE(throughDoor);
  test::ExpectRouteOnFloor(corners);
  // Two legs of about 8.5 m to the door's near corners and 2.6 m through it.
  EXPECT_NEAR(NavMesh::PathLength(corners), 19.7f, 0.6f);

  Vec3 buffer[2];
  // The fixed-buffer form fills what fits and reports the cut through the truncated flag, while
  // the status stays Ok. The corners it does give match the start of the full route.
  NavPathResult head = mesh_->FindPath(start, end, buffer, 2);
  EXPECT_EQ(head.status, NavPathStatus::Ok);
  EXPECT_EQ(head.cornerCount, 2);
  EXPECT_TRUE(head.truncated);
  EXPECT_EQ(buffer[1], corners[1]);
}

TEST_F(NavMeshTest, EndsOffTheFloorSnapWithinTheBoxOrGiveNoRoute) {
  struct Case {
    const char* name;
    Vec3 end;
    NavPathStatus status;
  };
  // The ends are moved to the nearest surface inside a box that is limited in both height and
  // width. A height of 1.5 m still snaps and 2.5 m does not. The gap's middle is 1 m from both
  // rooms, plus the clearance, which is too far. The island has a surface of its own, so its end
  // is found but cannot be reached, hence Partial rather than NoRoute.
  const Case cases[] = {
      {"a phone's height above the floor", {8, 1.5f, -3}, NavPathStatus::Ok},
      {"just past the east wall and raised", {11.3f, 0.8f, -3}, NavPathStatus::Ok},
      {"far off the floor", {50, 0, 50}, NavPathStatus::NoRoute},
      {"against the pillar, inside the clearance", {6, 0, 1.6f}, NavPathStatus::Ok},
      {"in the gap between the rooms", {0, 0, -3}, NavPathStatus::NoRoute},
      {"above the snap height", {8, 2.5f, -3}, NavPathStatus::NoRoute},
      {"on the island nobody can reach", {0, 0, -12}, NavPathStatus::Partial},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Vec3> corners;
    EXPECT_EQ(mesh_->FindPath({-8, 0, -3}, c.end, corners), c.status);
    if (c.status == NavPathStatus::NoRoute) {
      EXPECT_TRUE(corners.empty());
      continue;
    }
    ASSERT_GE(corners.size(), 2u);
    EXPECT_NEAR(corners.back().y, 0, 0.1f);
    test::ExpectRouteOnFloor(corners);
    // A partial route stops short of its end, so closeness is asked of complete ones alone.
    // Heights are left out, as some ends are raised above the floor.
    if (c.status == NavPathStatus::Ok) {
      EXPECT_LT(glm::distance(Vec2(corners.back().x, corners.back().z), Vec2(c.end.x, c.end.z)), 1.0f);
    }
  }
}

TEST_F(NavMeshTest, TheSettingsShapeTheSurfaceAndTheSnap) {
  GameObject* planes = test::MakeTwoRoomFloor();
  NavMeshSettings wide;
  // Keeping 1.1 m from both sides needs 2.2 m, but the doorway is 2 m wide, so the rooms come
  // apart.
  wide.agentRadius = 1.1f;  // wider than the doorway leaves room for
  NavMeshSettings farSnap;
  farSnap.snapHorizontal = 3;
  std::string error;
  std::shared_ptr<NavMesh> wideMesh = NavMesh::Build(CollectNavMeshSources(*planes), wide, error);
  std::shared_ptr<NavMesh> farMesh = NavMesh::Build(CollectNavMeshSources(*planes), farSnap, error);
  ASSERT_TRUE(wideMesh && farMesh) << error;
  std::vector<Vec3> corners;
  EXPECT_EQ(wideMesh->FindPath({-8, 0, -3}, {8, 0, -3}, corners), NavPathStatus::Partial);
  // The partial route must end in the west room, whose floor stops at x = -1.
  EXPECT_LT(corners.back().x, -1);
  // The end is 2 m past the east wall at x = 11: out of reach for the default snap, within reach
  // for one of 3 m. The route then ends at the surface's edge, one agent radius inside the wall.
  EXPECT_EQ(mesh_->FindPath({-8, 0, -3}, {13, 0, -3}, corners), NavPathStatus::NoRoute);
  ASSERT_EQ(farMesh->FindPath({-8, 0, -3}, {13, 0, -3}, corners), NavPathStatus::Ok);
  EXPECT_NEAR(corners.back().x, 11 - farSnap.agentRadius, 0.2f);
}

TEST_F(NavMeshTest, SamplePositionFindsTheNearestSurfacePointWithinTheDistance) {
  std::optional<Vec3> near = mesh_->SamplePosition({8, 1, -3}, 2);
  ASSERT_TRUE(near);
  EXPECT_NEAR(near->x, 8, 0.01f);
  EXPECT_NEAR(near->y, 0, 0.1f);
  EXPECT_NEAR(near->z, -3, 0.01f);
  // The floor is 1 m below this point, so a search distance of 0.5 finds nothing.
  EXPECT_FALSE(mesh_->SamplePosition({8, 1, -3}, 0.5f));
  EXPECT_FALSE(mesh_->SamplePosition({NAN, 0, 0}, 2));
}

TEST_F(NavMeshTest, UnsoundInputIsRefusedWithAReason) {
  NavMeshSource plane = test::Plane({0, 0, 0}, 10, 10);
  NavMeshSource upsideDown = plane;
  // Swapping two corners of a triangle reverses its winding and so turns its front downwards.
  for (size_t i = 0; i < upsideDown.indices.size(); i += 3) std::swap(upsideDown.indices[i + 1], upsideDown.indices[i + 2]);
  NavMeshSource badIndex = plane;
  // The plane has four vertices, so index 9 points past them.
  badIndex.indices[4] = 9;
  NavMeshSettings zeroCells;
  zeroCells.cellSize = 0;
  struct Case {
    const char* name;
    std::vector<NavMeshSource> sources;
    NavMeshSettings settings;
    const char* reason;
  };
  const Case cases[] = {
      {"nothing given", {}, {}, "no triangles"},
      {"an index past the vertices", {badIndex}, {}, "beyond its vertices"},
      {"the floor facing down", {upsideDown}, {}, "nothing is walkable"},
      {"zero cell size", {plane}, zeroCells, "cellSize"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(NavMesh::Build(c.sources, c.settings, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  std::string error;
  // The unchanged plane builds, which shows that the refusals above come from the one thing
  // altered in each case.
  EXPECT_TRUE(NavMesh::Build(std::vector<NavMeshSource>{plane}, {}, error)) << error;
}

TEST_F(NavMeshTest, SourcesAreGatheredInWorldSpaceAndMirroredObjectsKeepTheirFrontsUp) {
  GameObject* root = GameObject::Create("Floor");
  root->transform().SetPosition({100, 2, 50});
  GameObject* mirrored = GameObject::Create("Mirrored", &root->transform());
  // A negative scale on one axis reverses the winding in world space. Unless gathering turns it
  // back, the floor faces down and the build finds nothing walkable.
  mirrored->transform().SetLocalScale({-1, 1, 1});
  auto mesh = std::make_shared<Mesh>();
  NavMeshSource plane = test::Plane({0, 0, 0}, 10, 10);
  mesh->vertices = plane.vertices;
  mesh->indices = plane.indices;
  mirrored->AddComponent<MeshFilter>()->mesh = mesh;
  GameObject* hidden = GameObject::Create("Hidden", &root->transform());
  hidden->AddComponent<MeshFilter>()->mesh = mesh;
  // Inactive objects are left out by default and gathered when the second argument is true.
  hidden->SetActive(false);

  std::vector<NavMeshSource> sources = CollectNavMeshSources(*root);
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(CollectNavMeshSources(*root, true).size(), 2u);
  std::string error;
  std::shared_ptr<NavMesh> built = NavMesh::Build(sources, {}, error);
  ASSERT_TRUE(built) << error;
  // In world space the plane covers x 95..105 and z 45..55 at a height of 2, so this point is 1 m
  // above it.
  std::optional<Vec3> on = built->Snap({102, 3, 51});
  ASSERT_TRUE(on);
  EXPECT_NEAR(on->y, 2, 0.1f);
  // This point would lie over the plane if its vertices had been left in local space.
  EXPECT_FALSE(built->Snap({2, 1, 1}));
}

}  // namespace
}  // namespace pel
