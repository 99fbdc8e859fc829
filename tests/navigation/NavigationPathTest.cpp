/*
 * Checks how a route becomes the short floor ribbon drawn ahead of the user. Repeated points are
 * dropped, control points added, a Catmull-Rom curve laid through them and resampled evenly, and
 * NavigationPath turns the first ten samples into a mesh. It also publishes the last drawn point
 * as PathMgr's lineEndPoint, so the fixture needs a PathMgr in the world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "navigation/NavigationPath.h"
#include "navigation/PathCurve.h"
#include "navigation/PathMgr.h"
#include "tests/support/TestWorld.h"

namespace pel::test {
namespace {

class NavigationPathTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    manager_ = GameObject::Create("Player")->AddComponent<PathMgr>();
    path_ = GameObject::Create("NavigationPath")->AddComponent<NavigationPath>();
  }
  const Mesh& mesh() const { return *path_->m_Mesh; }

  PathMgr* manager_ = nullptr;
  NavigationPath* path_ = nullptr;
};

TEST(PathCurveTest, TwoPointRouteGetsTwoControlPointsNearItsStart) {
  std::vector<Vec3> points = {{0, 0, 0}, {3, 0, 0}};
  AddControlPoints(points);
  ASSERT_EQ(points.size(), 4u);
  // Both added points fall within the first third of the 3 m route, not evenly along it.
  const float expected[] = {0, 0.665f, 0.999f, 3};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(points[i].x, expected[i], 1e-3f) << i;
}

TEST(PathCurveTest, TenMetreRouteResamplesToFiftyEvenPoints) {
  std::vector<Vec3> control, smoothed, resampled;
  std::vector<float> lengths;
  const std::vector<Vec3> route = {{0, 0, 0}, {10, 0, 0}};
  DropRepeatedPoints(route, control);
  AddControlPoints(control);
  CatmullRomCurvePoints(control, 0.2f, 0.5f, smoothed);
  ResampleCurve(smoothed, 0.2f, lengths, resampled);
  ASSERT_EQ(resampled.size(), 50u);
  for (size_t i = 1; i < resampled.size(); ++i) {
    // Fifty points leave 49 gaps, and 10 / 49 is about 0.204, slightly more than the requested
    // 0.2.
    EXPECT_NEAR(glm::distance(resampled[i], resampled[i - 1]), 0.204f, 0.005f) << i;
  }
  EXPECT_EQ(resampled.front(), Vec3(0));
}

TEST_F(NavigationPathTest, TenMetreRouteDrawsItsFirstTenPointsAsAFlatRibbon) {
  ASSERT_TRUE(path_->GeneratePath(std::vector<Vec3>{{0, 0, 0}, {10, 0, 0}}));
  ASSERT_EQ(path_->drawnPoints().size(), NavigationPath::kDrawnPoints);
  // Ten drawn points span nine gaps: 9 * 0.204 is about 1.84.
  EXPECT_NEAR(manager_->lineEndPoint.x, 1.84f, 0.05f);
  ASSERT_EQ(mesh().vertices.size(), 20u);
  // Two vertices per point give 20, and nine quads of two triangles give 9 * 6 = 54 indices.
  ASSERT_EQ(mesh().indices.size(), 54u);
  for (size_t i = 0; i < 20; ++i) {
    const Vec3 v = mesh().vertices[i];
    EXPECT_NEAR(v.y, 0, 1e-5f);
    EXPECT_NEAR(v.z, i % 2 == 0 ? -0.15f : 0.15f, 1e-5f) << i;
    EXPECT_NEAR(v.x, path_->drawnPoints()[i / 2].x, 1e-5f);
  }
  // Vertex 18 belongs to point 9, and 9 / 10 gives 0.9 along the ribbon.
  EXPECT_FLOAT_EQ(mesh().uv[18].x, 0.9f);
  EXPECT_FLOAT_EQ(mesh().uv[19].y, 1);
  const std::vector<uint32_t> firstQuad(mesh().indices.begin(), mesh().indices.begin() + 6);
  EXPECT_EQ(firstQuad, (std::vector<uint32_t>{2, 0, 1, 1, 3, 2}));
}

TEST_F(NavigationPathTest, RouteShorterThanOneStepLeavesTheRibbonAndGoal) {
  // Draws a valid ribbon first, so there is a mesh and a goal that the refused 0.15 m route could
  // wrongly overwrite.
  ASSERT_TRUE(path_->GeneratePath(std::vector<Vec3>{{0, 0, 0}, {10, 0, 0}}));
  const Vec3 goal = manager_->lineEndPoint;
  const std::vector<Vec3> before = mesh().vertices;
  EXPECT_FALSE(path_->GeneratePath(std::vector<Vec3>{{0, 0, 0}, {0.15f, 0, 0}}));
  EXPECT_EQ(manager_->lineEndPoint, goal);
  EXPECT_EQ(mesh().vertices, before);
}

TEST_F(NavigationPathTest, DegenerateRoutesGiveNoNaN) {
  const std::vector<std::vector<Vec3>> routes = {
      {{1, 0, 1}},
      {{1, 0, 1}, {1, 0, 1}},
      {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 4}},
      {{0, 0, 0}, {0, 0, 0}, {3, 0, 0}},
  };
  for (const auto& route : routes) {
    // The result is ignored because a degenerate route may be refused; what counts is that neither
    // mesh nor goal picks up a NaN.
    path_->GeneratePath(route);
    for (const Vec3& v : mesh().vertices) EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z));
    EXPECT_FALSE(std::isnan(manager_->lineEndPoint.x)) << route.size();
  }
  // The last route is 3 m long, enough for all ten points.
  EXPECT_EQ(mesh().vertices.size(), 20u);
}

}  // namespace
}  // namespace pel::test
