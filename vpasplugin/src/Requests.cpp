/*
 * Converts poses between the callers' row order, glm matrices and protobuf messages, and packs a
 * camera frame with its metadata into one request.
 */
#include "Requests.h"

#include <cmath>

#include "Images.h"

namespace vpas {

glm::dmat4 PoseOfRows(const float* v) {
  glm::dmat4 pose(1.0);
  for (int r = 0; r < 3; ++r) {
    // glm indexes the column first, so v[1], in row 0 and column 1, lands in pose[1][0].
    for (int c = 0; c < 3; ++c) pose[c][r] = v[3 * r + c];
    pose[3][r] = v[9 + r];
  }
  return pose;
}

void SetPose(pelorin::vpas::Pose& message, const glm::dmat4& pose) {
  double values[12];
  ColumnsOfPose(pose, values);
  // add_values appends, so without the clear a reused message would grow to 24 values and fail
  // IsUsablePose.
  message.clear_values();
  for (double v : values) message.add_values(v);
}

bool IsUsablePose(const pelorin::vpas::Pose& message) {
  if (message.values_size() != 12) return false;
  for (double v : message.values()) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

pelorin::vpas::FrameRequest BuildFrameRequest(const FrameFields& fields, const uint8_t* frame, int width, int height,
                                              int channels, int quality) {
  pelorin::vpas::FrameRequest request;
  request.set_session_id(fields.sessionId);
  request.set_frame_id(fields.frameId);
  request.set_timestamp_ms(fields.timestampMs);
  if (fields.intrinsics) {
    for (int i = 0; i < 9; ++i) request.add_intrinsics(fields.intrinsics[i]);
  }
  SetPose(*request.mutable_tracking_pose(), fields.trackingPose);
  // Without a picture the jpeg field stays unset, while width and height are still filled in as
  // given.
  if (frame && width > 0 && height > 0) request.set_jpeg(CompressJpeg(frame, width, height, channels, quality));
  request.set_width(width);
  request.set_height(height);
  request.set_phone_type(fields.phoneType);
  request.set_user_id(fields.userId);
  request.set_version(fields.version);
  return request;
}

}  // namespace vpas
