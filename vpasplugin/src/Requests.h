#pragma once
// Poses as the library's callers and the server's messages lay them out, and the frame request.
#include <cstdint>
#include <string>

#include <glm/mat4x4.hpp>

#include "vpas.pb.h"

namespace vpas {

/// 12 values: the rotation row by row, then the translation (the callers' tracking poses).
glm::dmat4 PoseOfRows(const float* values);
/// 12 values: the rotation's three columns, then the translation (server poses, get_pose).
template <class T>
glm::dmat4 PoseOfColumns(const T* values) {
  glm::dmat4 pose(1.0);
  for (int c = 0; c < 3; ++c) pose[c] = glm::dvec4(values[3 * c], values[3 * c + 1], values[3 * c + 2], 0.0);
  pose[3] = glm::dvec4(values[9], values[10], values[11], 1.0);
  return pose;
}
template <class T>
void ColumnsOfPose(const glm::dmat4& pose, T* out) {
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) out[3 * c + r] = static_cast<T>(pose[c][r]);
  }
  for (int r = 0; r < 3; ++r) out[9 + r] = static_cast<T>(pose[3][r]);
}
void SetPose(pelorin::vpas::Pose& message, const glm::dmat4& pose);
/// A message pose of 12 finite values.
bool IsUsablePose(const pelorin::vpas::Pose& message);
/// A usable pose whose turn is a rotation.
bool IsRigidPose(const pelorin::vpas::Pose& message);

/// What goes into one frame request besides the picture.
struct FrameFields {
  std::string sessionId;
  int32_t frameId = 0;
  double timestampMs = 0;
  const float* intrinsics = nullptr;
  glm::dmat4 trackingPose{1.0};
  std::string phoneType, userId, version;
};

/// The request with the frame (`channels` bytes per pixel, null for none) as JPEG.
pelorin::vpas::FrameRequest BuildFrameRequest(const FrameFields& fields, const uint8_t* frame, int width, int height,
                                              int channels, int quality);

}  // namespace vpas
