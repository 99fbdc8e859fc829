/*
 * Converts pinhole intrinsics by plain arithmetic on values: into a projection matrix, from a
 * vertical field of view, and from a sideways image to an upright one.
 */
#include "engine/render/CameraIntrinsics.h"

#include <cmath>
#include <utility>

namespace pel {

Mat4 ProjectionFromIntrinsics(const CameraIntrinsics& k) {
  const float w = static_cast<float>(k.width > 0 ? k.width : 1);
  const float h = static_cast<float>(k.height > 0 ? k.height : 1);
  const float n = k.nearClip;
  const float f = k.farClip > k.nearClip ? k.farClip : k.nearClip + 1;
  Mat4 p(0.0f);
  p[0][0] = 2 * k.fx / w;
  p[2][0] = 2 * k.cx / w - 1;
  p[1][1] = 2 * k.fy / h;
  // Pixel y runs down while clip y runs up, hence the sign opposite to the x term: cy 180 at
  // height 720 gives 0.5, so the principal point lands above the centre.
  p[2][1] = 1 - 2 * k.cy / h;
  p[2][2] = (f + n) / (f - n);
  p[3][2] = -2 * f * n / (f - n);
  p[2][3] = 1;
  return p;
}

CameraIntrinsics Portrait(const CameraIntrinsics& landscape) {
  CameraIntrinsics k = landscape;
  std::swap(k.width, k.height);
  std::swap(k.fx, k.fy);
  std::swap(k.cx, k.cy);
  return k;
}

CameraIntrinsics IntrinsicsFromFieldOfView(float verticalDegrees, int width, int height) {
  CameraIntrinsics k;
  k.width = width;
  k.height = height;
  k.fy = static_cast<float>(height) * 0.5f / std::tan(verticalDegrees * kDeg2Rad * 0.5f);
  k.fx = k.fy;
  k.cx = static_cast<float>(width) * 0.5f;
  k.cy = static_cast<float>(height) * 0.5f;
  return k;
}

}  // namespace pel
