#pragma once
// Cameras: projection and the conversions between world, viewport and screen.
// Viewport points run from (0, 0) at the bottom left to (1, 1) at the top right, screen points
// in pixels from the bottom left; the z of both is the distance in front of the camera.
#include <optional>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/CameraIntrinsics.h"

namespace pel {

struct Ray {
  Vec3 origin{0, 0, 0};
  /// Unit length.
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour<Camera> {
 public:
  /// Vertical field of view, in degrees.
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  /// Parallel projection instead of perspective; orthographicSize is then half the view's height
  /// in metres (the width follows the aspect).
  bool orthographic = false;
  float orthographicSize = 5;
  /// Width over height of the view; unset: the screen's.
  std::optional<float> fixedAspect;

  /// The first live camera on an object tagged "MainCamera"; null when none.
  static Camera* main();

  /// Screen size in pixels (the screen of the engine's input).
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  /// The perspective (or parallel projection) from the settings above, unless a projection was set.
  Mat4 projectionMatrix() const;
  /// Replaces the projection (for example one built from camera intrinsics).
  void SetProjectionMatrix(const Mat4& projection) { customProjection_ = projection; }
  void ResetProjectionMatrix() { customProjection_.reset(); }
  /// Projects as a pinhole camera with these intrinsics (and their clip distances), the way a
  /// phone's camera image is formed.
  void SetIntrinsics(const CameraIntrinsics& intrinsics);
  /// World to camera space (x right, y up, z forward; scale of the object ignored).
  Mat4 worldToCameraMatrix() const;
  Mat4 cameraToWorldMatrix() const;

  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  /// The ray from the near plane through a viewport or screen point.
  Ray ViewportPointToRay(Vec2 viewport) const;
  Ray ScreenPointToRay(Vec2 screen) const;

 private:
  /// The camera-space point at viewport (x, y) with depth z.
  Vec3 ViewportToCamera(Vec3 viewport) const;
  std::optional<Mat4> customProjection_;
};

}  // namespace pel
