/*
 * Renders grey camera frames of a floor along four recorded walks, then wraps a frame in the
 * protobuf message that the visual localiser receives. RenderHeldOutFrames does the slow work
 * once, and FrameBody can then build many bodies from one frame, each with its own session, id and
 * current time. Both use the same kCamera, so the intrinsics sent always match the rendering.
 */
#include "bench/HeldOutFrames.h"

#include <chrono>
#include <memory>
#include <optional>

#include "engine/ar/PoseFileWalk.h"
#include "servers/positioning/visual/GrayJpeg.h"
#include "servers/positioning/visual/GridScan.h"
#include "vpas.pb.h"

namespace pel::bench {
namespace {

constexpr int kFramesPerWalk = 24;
const CameraIntrinsics kCamera{960, 960, 640, 360, 1280, 720};

}  // namespace

std::vector<SentFrame> RenderHeldOutFrames(const std::string& contentDir, const std::string& sourceDir, std::string& error) {
  std::unique_ptr<vps_server::FloorScene> floor = vps_server::FloorScene::Load(contentDir + "/maps/SHA_F2.pelorin", error);
  if (!floor) return {};
  std::vector<SentFrame> frames;
  for (const char* name : {"hall", "east", "west", "gate"}) {
    std::optional<PoseFileWalk> walk = PoseFileWalk::Load(sourceDir + "/scenarios/walks/heldout-" + name + ".txt", error);
    // One unreadable walk drops the frames already rendered too, so a caller gets all 96 frames or
    // none.
    if (!walk) return {};
    for (int i = 0; i < kFramesPerWalk; ++i) {
      const ARPose pose = walk->At(2.5 * i);
      const vps_server::ScanFrame shot = floor->Render(pose.position, pose.rotation, kCamera);
      // The tracking frame is the content frame: a phone that has just started tracking.
      const glm::mat3 m = glm::mat3_cast(pose.rotation);
      SentFrame frame{vps_server::EncodeGrayJpeg(shot.gray, 80), {}};
      // glm indexes by column first, so the pose goes out as the rotation's three columns followed
      // by the position, 12 values in all.
      for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) frame.trackingPose.push_back(m[c][r]);
      }
      frame.trackingPose.insert(frame.trackingPose.end(), {pose.position.x, pose.position.y, pose.position.z});
      frames.push_back(std::move(frame));
    }
  }
  return frames;
}

std::string FrameBody(const std::string& session, const SentFrame& sent, int frameId) {
  pelorin::vpas::FrameRequest request;
  request.set_session_id(session);
  request.set_frame_id(frameId);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  request.set_timestamp_ms(static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
  for (double v : sent.trackingPose) request.mutable_tracking_pose()->add_values(v);
  // Row by row, the 3 x 3 camera matrix: 960 0 640, 0 960 360, 0 0 1.
  for (double v : std::initializer_list<double>{kCamera.fx, 0, kCamera.cx, 0, kCamera.fy, kCamera.cy, 0, 0, 1}) request.add_intrinsics(v);
  request.set_width(kCamera.width);
  request.set_height(kCamera.height);
  request.set_jpeg(sent.jpeg);
  return request.SerializeAsString();
}

}  // namespace pel::bench
