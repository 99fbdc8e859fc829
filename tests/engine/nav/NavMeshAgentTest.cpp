/*
 * Walks an agent over the two-room test floor and checks its route, speed, turning and stopping.
 * The fixture builds the mesh and makes it the active one, which agents look up for their routes,
 * then places a walker in the west room. The tests set a destination and advance the world in
 * fixed frames, so distances and angles can be worked out from the frame count. Most routes lead
 * to the east room and so must pass the doorway.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSources.h"
#include "tests/engine/nav/NavFloor.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

// At the fixture's 1.2 m/s a frame of 0.05 s covers 0.06 m.
constexpr double kFrame = 0.05;

// Heading in degrees, measured from +z towards +x: facing +z gives 0, facing +x gives 90.
float Yaw(const Transform& t) {
  Vec3 f = t.forward();
  return std::atan2(f.x, f.z) * kRad2Deg;
}

class NavMeshAgentTest : public test::WorldTest {
 protected:
  void SetUp() override {
    test::WorldTest::SetUp();
    std::string error;
    NavMesh::SetActive(NavMesh::Build(CollectNavMeshSources(*test::MakeTwoRoomFloor()), NavMeshSettings{}, error));
    ASSERT_TRUE(NavMesh::Active()) << error;
    walker_ = GameObject::Create("Walker");
    walker_->transform().SetPosition({-8, 0, -3});
    agent_ = walker_->AddComponent<NavMeshAgent>();
    agent_->speed = 1.2f;
  }
  GameObject* walker_ = nullptr;
  NavMeshAgent* agent_ = nullptr;
};

TEST_F(NavMeshAgentTest, WalksTheRouteAtItsSpeedWhileTheCornersShrink) {
  ASSERT_TRUE(agent_->SetDestination({8, 0, -3}));
  float length = agent_->remainingDistance();
  EXPECT_NEAR(length, 19.7f, 0.6f);
  size_t corners = agent_->corners().size();
  float remaining = length;
  int frames = 0;
  // The walk takes about 19.7 / 1.2 = 16.4 s, or some 330 frames; the limit of 1000 ends the loop
  // if the agent gets stuck.
  while (agent_->remainingDistance() > 1e-3f && frames < 1000) {
    Run(1, kFrame);
    ++frames;
    EXPECT_LE(agent_->corners().size(), corners);
    EXPECT_LT(agent_->remainingDistance(), remaining);
    EXPECT_TRUE(test::OnFloor(walker_->transform().position()));
    // The first corner moves along with the walker, so the route shrinks from its front and the
    // corners always start where the agent stands.
    EXPECT_EQ(agent_->corners().front(), walker_->transform().position());
    corners = agent_->corners().size();
    remaining = agent_->remainingDistance();
  }
  EXPECT_NEAR(frames * kFrame, length / 1.2f, kFrame + 1e-3);
  // Even on arrival a route keeps two corners, the agent's position and the end, and still counts
  // as a path.
  EXPECT_EQ(agent_->corners().size(), 2u);
  EXPECT_LT(glm::distance(walker_->transform().position(), Vec3(8, 0, -3)), 0.1f);
  EXPECT_TRUE(agent_->hasPath());
  Run(5, kFrame);
  EXPECT_LT(glm::distance(walker_->transform().position(), Vec3(8, 0, -3)), 0.1f);
}

TEST_F(NavMeshAgentTest, TurnsTowardsTheWalkingDirectionAtItsAngularSpeed) {
  agent_->angularSpeed = 120;
  ASSERT_TRUE(agent_->SetDestination({8, 0, -3}));
  Vec3 firstLeg = agent_->corners()[1] - agent_->corners()[0];
  float legYaw = std::atan2(firstLeg.x, firstLeg.z) * kRad2Deg;
  ASSERT_GT(legYaw, 30);  // the doorway lies ahead and to the right
  Run(1, kFrame);
  // One frame turns by at most 120 * 0.05 = 6 degrees.
  EXPECT_NEAR(Yaw(walker_->transform()), 120 * kFrame, 0.01f);
  // Sixteen frames allow 96 degrees, more than this leg needs, so the turn must end on the heading
  // without overshooting. At under 1 m walked, the agent is still on its first leg.
  Run(15, kFrame);
  EXPECT_NEAR(Yaw(walker_->transform()), legYaw, 0.5f);
  EXPECT_NEAR(walker_->transform().up().y, 1, 1e-4f);
}

TEST_F(NavMeshAgentTest, ADisabledOrStoppedAgentStandsStill) {
  ASSERT_TRUE(agent_->SetDestination({8, 0, -3}));
  agent_->SetEnabled(false);
  Run(20, kFrame);
  EXPECT_EQ(walker_->transform().position(), Vec3(-8, 0, -3));
  // A disabled agent refuses new destinations and has also dropped the route it had, so one must
  // be set again after enabling.
  EXPECT_FALSE(agent_->SetDestination({8, 0, -3}));
  EXPECT_FALSE(agent_->hasPath());

  agent_->SetEnabled(true);
  ASSERT_TRUE(agent_->SetDestination({8, 0, -3}));
  float length = agent_->remainingDistance();
  agent_->isStopped = true;
  Run(20, kFrame);
  EXPECT_EQ(walker_->transform().position(), Vec3(-8, 0, -3));
  // Stopping, unlike disabling, keeps the route, so clearing the flag resumes it without a new
  // destination.
  EXPECT_EQ(agent_->remainingDistance(), length);
  agent_->isStopped = false;
  Run(20, kFrame);
  EXPECT_NEAR(agent_->remainingDistance(), length - 20 * kFrame * 1.2f, 1e-3f);
}

TEST_F(NavMeshAgentTest, StopsShortByTheStoppingDistance) {
  agent_->stoppingDistance = 2;
  ASSERT_TRUE(agent_->SetDestination({8, 0, -3}));
  // 400 frames are 20 s, enough for 24 m; the agent halts because of the stopping distance, not
  // for lack of time.
  Run(400, kFrame);
  EXPECT_NEAR(agent_->remainingDistance(), 2, 1e-3f);
  EXPECT_LT(walker_->transform().position().x, 6.5f);
}

TEST_F(NavMeshAgentTest, FindsTheRouteAgainFromWhereItWasMoved) {
  ASSERT_TRUE(agent_->SetDestination({8, 0, -3}));
  Run(10, kFrame);
  walker_->transform().SetPosition({3, 1.5f, -3});  // like a parent carrying it elsewhere
  Run(1, kFrame);
  ASSERT_EQ(agent_->corners().size(), 2u);  // straight ahead in the east room
  // From x = 3 to x = 8 is 5 m, less the 0.06 m walked in the same frame that found the new route.
  EXPECT_NEAR(agent_->remainingDistance(), 5 - 1.2f * kFrame, 0.05f);
  EXPECT_NEAR(walker_->transform().position().y, 0, 0.1f);
}

TEST_F(NavMeshAgentTest, OffTheMeshThereIsNoRouteAndWarpRefusesToMove) {
  EXPECT_FALSE(agent_->SetDestination({50, 0, 50}));
  EXPECT_FALSE(agent_->hasPath());
  EXPECT_EQ(agent_->remainingDistance(), INFINITY);
  // This point lies in the gap between the rooms, 1 m from either floor, and a refused warp must
  // leave the walker where it was.
  EXPECT_FALSE(agent_->Warp({0, 0, -3}));
  EXPECT_EQ(walker_->transform().position(), Vec3(-8, 0, -3));
  // The height of 1 m is dropped: a warp puts the walker on the surface.
  EXPECT_TRUE(agent_->Warp({8, 1, -3}));
  EXPECT_NEAR(walker_->transform().position().y, 0, 0.1f);

  // With no active mesh even a point in the walker's own room gives no route.
  NavMesh::SetActive(nullptr);
  EXPECT_FALSE(agent_->SetDestination({-8, 0, -3}));
}

}  // namespace
}  // namespace pel
