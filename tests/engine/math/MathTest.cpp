#include <gtest/gtest.h>

#include "engine/math/Math.h"

namespace pel {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(glm::distance(actual, expected), 0, 1e-5) << actual.x << "," << actual.y << "," << actual.z;
}

TEST(MathTest, EulerAnglesApplyZThenXThenYInALeftHandedFrame) {
  struct Case {
    Vec3 euler;
    Vec3 input;
    Vec3 expected;
  };
  const Case cases[] = {
      {{0, 90, 0}, vec3::forward, vec3::right},    // turning right about y
      {{90, 0, 0}, vec3::forward, -vec3::up},      // pitching down about x
      {{0, 0, 90}, vec3::right, vec3::up},         // rolling about z
      {{90, 90, 0}, vec3::forward, -vec3::up},     // x then y: y does not move the down vector
      {{0, 90, 90}, vec3::right, vec3::up},        // z first, then y
      {{90, 0, 90}, vec3::right, vec3::forward},   // z takes x to y, then x takes y to z
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    ExpectNear(Euler(c.euler) * c.input, c.expected);
  }
}

TEST(MathTest, ToEulerRoundTripsAndLookRotationFacesForward) {
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(300, 45, 0), Vec3(0, 270, 359)}) {
    Quat q = Euler(e);
    Quat back = Euler(ToEuler(q));
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5);
  }
  ExpectNear(LookRotation(vec3::right) * vec3::forward, vec3::right);
  ExpectNear(LookRotation(Vec3(0, 0, -1)) * vec3::up, vec3::up);
  ExpectNear(Vec3(TRS({1, 2, 3}, Euler(0, 90, 0), {2, 2, 2}) * Vec4(0, 0, 1, 1)), Vec3(3, 2, 3));
}

}  // namespace
}  // namespace pel
