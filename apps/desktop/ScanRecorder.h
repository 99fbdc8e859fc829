#pragma once
// A scan of the floor as a phone with a depth sensor records it for map building
// (--record-scan): the camera's gray frames, their depth, the intrinsics and the camera's true
// pose in the map frame, with the index "scan.json" (docs/positioning.md gives the format).
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/CameraIntrinsics.h"
#include "engine/render/DepthImage.h"
#include "engine/render/GrayImage.h"

namespace pel::desktop {

/// One recorded camera frame.
struct ScanFrame {
  const GrayImage& gray;
  const DepthImage& depth;
  CameraIntrinsics intrinsics;
  /// Camera (x right, y down, z along the view) to map frame.
  Mat4 cameraToMap{1.0f};
  /// The run's clock.
  double seconds = 0;
};

class ScanRecorder {
 public:
  /// Into `folder`, keeping one camera frame every 1 / `framesPerSecond` s of the run's clock
  /// (every frame when 0).
  ScanRecorder(std::string folder, double framesPerSecond);

  /// Makes the folder with its "gray" and "depth" folders; false with `error` set.
  bool Open(std::string& error);
  /// A camera frame at `seconds` is to be kept.
  bool Wants(double seconds) const;
  /// Writes the frame's pictures; false once writing has failed (see error()).
  bool Add(const ScanFrame& frame);
  /// Writes "scan.json" (also every so many frames, so a run cut short keeps its index).
  bool Finish();
  /// Why writing failed; empty while it has not.
  const std::string& error() const { return error_; }
  size_t frames() const { return entries_.size(); }

  /// The map frame's camera-to-map matrix for an engine camera (x right, y up, z forward) at
  /// `position` turned by `rotation` in the content frame: the map frame is the content frame
  /// with y pointing down.
  static Mat4 CameraToMap(Vec3 position, Quat rotation);

 private:
  bool Fail(const std::string& why);
  bool WriteIndex();

  std::string folder_;
  double framesPerSecond_;
  double next_ = 0;
  std::vector<std::string> entries_;
  std::string error_;
};

}  // namespace pel::desktop
