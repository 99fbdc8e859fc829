/*
 * Builds rotations and transforms on GLM and takes rotations apart again, with angles in degrees
 * at the interface. Euler and ToEuler share one turn order and must change together. Directions
 * and axes of almost no length give an identity or zero result instead of a division by zero.
 */
#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

namespace pel {

Quat AngleAxis(float degrees, Vec3 axis) {
  float len = glm::length(axis);
  if (len < 1e-12f) return IdentityQuat();
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat Euler(float x, float y, float z) {
  // The rightmost factor acts first: z, then x, then y.
  return AngleAxis(y, vec3::up) * AngleAxis(x, vec3::right) * AngleAxis(z, vec3::forward);
}

namespace {
float Wrap360(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  if (r < 0) r += 360.0f;
  // Rounding noise just below zero wraps to almost 360; this turns it back into 0.
  if (r >= 360.0f - 1e-4f) r = 0;
  return r;
}
}  // namespace

Vec3 ToEuler(Quat q) {
  // R = Ry * Rx * Rz; read the angles off the rotated basis.
  Mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]
  float sinX = -m[2][1];
  // Rounding can push the sine just past 1, where asin gives NaN.
  sinX = std::clamp(sinX, -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y, z;
  if (std::abs(sinX) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold all of the turn into y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  float len = glm::length(forward);
  if (len < 1e-12f) return IdentityQuat();
  Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // up is zero or parallel to forward here, so an axis well away from f takes its place.
    Vec3 other = std::abs(f.y) < 0.9f ? vec3::up : vec3::forward;
    r = glm::cross(other, f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  Mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale) {
  Mat4 m = glm::mat4_cast(rotation);
  // Scaling the columns makes the scale act before the rotation.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1.0f);
  return m;
}

float Angle(Vec3 a, Vec3 b) {
  float d = glm::length(a) * glm::length(b);
  if (d < 1e-12f) return 0;
  return std::acos(std::clamp(glm::dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }

}  // namespace pel
