#pragma once
// Pinhole camera intrinsics and the projection they give, so a simulated phone camera and a
// real one share one path. Pixel coordinates run from the image's top left, x right, y down.
#include "engine/math/Math.h"

namespace pel {

struct CameraIntrinsics {
  /// Focal lengths in pixels.
  float fx = 1000;
  float fy = 1000;
  /// Principal point in pixels from the top left.
  float cx = 640;
  float cy = 360;
  /// Image size in pixels.
  int width = 1280;
  int height = 720;
  /// Clip distances in metres.
  float nearClip = 0.05f;
  float farClip = 200;
};

/// Where a camera stands and where it looks (its +z), in world space.
struct CameraPose {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
};

/// The projection (left-handed camera space, depth -1 to 1) under which a camera-space point
/// (x, y, z) lands on pixel (cx + fx x / z, cy - fy y / z).
Mat4 ProjectionFromIntrinsics(const CameraIntrinsics& intrinsics);

/// The same camera turned a quarter (a phone held upright): width and height, fx and fy, cx and
/// cy change places.
CameraIntrinsics Portrait(const CameraIntrinsics& landscape);

/// Intrinsics of a camera with that vertical field of view (degrees) and image size, the
/// principal point in the middle.
CameraIntrinsics IntrinsicsFromFieldOfView(float verticalDegrees, int width, int height);

}  // namespace pel
