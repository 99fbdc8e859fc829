/*
 * Converts points between world, camera, viewport and screen space, using the object's pose and
 * either a set projection or one built from the fields. Matrices are rebuilt on each call, so
 * changes to pose or settings show at once. Screen conversions go through viewport space, and rays
 * join two unprojected points. Depth stays a camera-space distance throughout, which lets the
 * inverse conversions take it back.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace pel {

Camera* Camera::main() {
  Camera* found = nullptr;
  GameObject::ForEachObjectOfType<Camera>(false, [&found](Camera& camera) {
    if (!camera.isActiveAndEnabled() || !camera.gameObject()->CompareTag("MainCamera")) return true;
    found = &camera;
    return false;
  });
  return found;
}

int Camera::pixelWidth() const { return World::Get().input().screenWidth(); }
int Camera::pixelHeight() const { return World::Get().input().screenHeight(); }

float Camera::aspect() const {
  if (fixedAspect) return *fixedAspect;
  // A screen without height gives a square view instead of a division by zero.
  int h = pixelHeight();
  return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Mat4 Camera::projectionMatrix() const {
  // While a projection is set, the field of view, clip planes and aspect have no effect on the
  // matrix.
  if (customProjection_) return *customProjection_;
  if (orthographic) {
    const float h = orthographicSize, w = orthographicSize * aspect();
    return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
}

void Camera::SetIntrinsics(const CameraIntrinsics& intrinsics) {
  // The clip fields are copied too because ViewportPointToRay reads them as depths, and they must
  // match the projection.
  nearClipPlane = intrinsics.nearClip;
  farClipPlane = intrinsics.farClip;
  SetProjectionMatrix(ProjectionFromIntrinsics(intrinsics));
}

Mat4 Camera::cameraToWorldMatrix() const {
  // Unit scale keeps camera-space depth in world units.
  return TRS(transform().position(), transform().rotation(), vec3::one);
}

Mat4 Camera::worldToCameraMatrix() const { return glm::inverse(cameraToWorldMatrix()); }

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec4 view = worldToCameraMatrix() * Vec4(world, 1);
  Vec4 clip = projectionMatrix() * view;
  // Under perspective, a point in the camera's own plane has no projection, so it reports the
  // view's centre. Points behind the camera are still converted, with negative z.
  if (std::abs(clip.w) < 1e-12f) return Vec3(0.5f, 0.5f, view.z);
  Vec3 ndc = Vec3(clip) / clip.w;
  return Vec3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ViewportToCamera(Vec3 viewport) const {
  Mat4 inverse = glm::inverse(projectionMatrix());
  Vec2 ndc(viewport.x * 2 - 1, viewport.y * 2 - 1);
  // Clip depths -1 and 1 are the near and far planes. Interpolating between their unprojected
  // points works for perspective and parallel projections alike.
  Vec4 a = inverse * Vec4(ndc, -1, 1);
  Vec4 b = inverse * Vec4(ndc, 1, 1);
  Vec3 nearPoint = Vec3(a) / a.w;
  Vec3 farPoint = Vec3(b) / b.w;
  float span = farPoint.z - nearPoint.z;
  // With planes at 1 and 101, depth 26 gives t = 0.25. Depths outside the planes extrapolate, as t
  // is not clamped.
  float t = std::abs(span) < 1e-12f ? 0 : (viewport.z - nearPoint.z) / span;
  return nearPoint + (farPoint - nearPoint) * t;
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  return Vec3(cameraToWorldMatrix() * Vec4(ViewportToCamera(viewport), 1));
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
  return Vec3(screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), screen.z);
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
  return Vec3(viewport.x * static_cast<float>(pixelWidth()), viewport.y * static_cast<float>(pixelHeight()), viewport.z);
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
  Vec3 nearPoint = ViewportToWorldPoint(Vec3(viewport, nearClipPlane));
  Vec3 farPoint = ViewportToWorldPoint(Vec3(viewport, farClipPlane));
  // In a parallel projection the origin moves with the viewport point while the direction stays
  // the same.
  return Ray{nearPoint, glm::normalize(farPoint - nearPoint)};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  // The zero depth is dropped again, since a ray needs only x and y.
  Vec3 viewport = ScreenToViewportPoint(Vec3(screen, 0));
  return ViewportPointToRay(Vec2(viewport));
}

}  // namespace pel
