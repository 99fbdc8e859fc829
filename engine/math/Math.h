#pragma once
// Engine math. Conventions: y up, z forward, x right (left-handed); angles in degrees at the
// surface; Euler angles apply z first, then x, then y; matrices are column-major and act on
// column vectors. glm's numbers already match these conventions (a +90 degree turn about y takes
// +z to +x), so only Euler order and LookRotation need our own code.
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace pel {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

namespace vec3 {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 forward{0, 0, 1};
}  // namespace vec3

/// The identity rotation.
inline Quat IdentityQuat() { return Quat(1, 0, 0, 0); }

/// Rotation by Euler angles in degrees: z first, then x, then y.
Quat Euler(float x, float y, float z);
inline Quat Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

/// Euler angles in degrees (each in [0, 360)) that Euler() turns back into `q`.
Vec3 ToEuler(Quat q);

/// Rotation about `axis` (need not be unit length) by `degrees`.
Quat AngleAxis(float degrees, Vec3 axis);

/// Rotation that takes +z to `forward` and +y as close to `up` as possible. A zero forward gives
/// the identity; a forward parallel to `up` picks another up.
Quat LookRotation(Vec3 forward, Vec3 up = vec3::up);

/// Translation * rotation * scale.
Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);

/// Unsigned angle between two directions, in degrees.
float Angle(Vec3 a, Vec3 b);

/// Linear interpolation with t clamped to [0, 1].
float Lerp(float a, float b, float t);
Vec3 Lerp(Vec3 a, Vec3 b, float t);

float Clamp01(float v);

}  // namespace pel
