// A positioned pose the phone cannot be at is not taken as a fix.
#include <gtest/gtest.h>

#include "engine/nav/NavMesh.h"
#include "positioning/engine/FixPlausibility.h"
#include "tests/support/TestWorld.h"

namespace pel::test {
namespace {

class FixPlausibilityTest : public WorldTest {};

TEST_F(FixPlausibilityTest, APoseOffTheFloorOrBeyondAWalkFromTheLastIsRefused) {
  FixPlausibility fixes;
  EXPECT_TRUE(fixes.Take({200, 1.5f, 0}, 0)) << "without a walkable surface only jumps count";
  EXPECT_FALSE(fixes.Take({0, 1.5f, 0}, 1)) << "200 m in a second";

  // A floor of 10 m x 10 m round the origin.
  const NavMeshSource square{{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3}};
  std::string error;
  std::shared_ptr<NavMesh> mesh = NavMesh::Build(std::vector<NavMeshSource>{square}, NavMeshSettings{}, error);
  ASSERT_TRUE(mesh) << error;
  NavMesh::SetActive(mesh);
  FixPlausibility onFloor;
  struct Case {
    Vec3 position;
    double seconds;
    bool taken;
  };
  for (const Case& c : {Case{{0, 1.5f, 0}, 0, true},      // the first: on the floor
                        Case{{7.5f, 1.5f, 0}, 3, true},   // 2.5 m beyond its edge, 7.5 m in 3 s
                        Case{{9, 1.5f, 0}, 3.2, false},   // 4 m beyond it
                        Case{{7.5f, 1.5f, 4}, 3.5, false},  // 4 m in 0.5 s from the last taken
                        Case{{7.5f, 1.5f, 4}, 4.2, true}}) {  // ... but in 1.2 s it can be
    EXPECT_EQ(onFloor.Take(c.position, c.seconds), c.taken) << c.position.x << ", " << c.position.z << " at " << c.seconds;
  }
}

}  // namespace
}  // namespace pel::test
