#pragma once
// A recorded walk played in place of a camera: a folder of gray frames "000001.pgm",
// "000002.pgm", ... (binary PGM, all one size) and optionally "poses.txt", one line per frame in
// the pose-file format whose second value is the frame's time in ms from the walk's start
// (see docs/positioning.md).
#include <optional>
#include <string>
#include <vector>

#include "vpasplugin/vpasplugin.h"

namespace vpas {

class RecordedWalk {
 public:
  /// False with `error` when the folder holds no frames or a frame does not read.
  bool Open(const std::string& folder, std::string& error);
  /// The next frame (FrameID from 1); FrameID -2 once every frame was played.
  CameraFrameData Next();
  /// The last frame whose time is not after `timeMs` counted from the first call: FrameID 0
  /// when it is the one handed out before, -2 after the walk's end.
  CameraFrameData At(double timeMs);
  bool ended() const { return ended_; }

 private:
  CameraFrameData Show(size_t index);

  std::vector<std::string> files_;
  std::vector<double> timesMs_;
  size_t next_ = 0;
  std::optional<size_t> shown_;
  std::optional<double> startMs_;
  std::vector<uint8_t> plane_;
  bool ended_ = false;
};

/// A binary PGM (P5, 8 bits); false when it is not one.
bool ReadPgm(const std::string& path, std::vector<uint8_t>& pixels, int& width, int& height);

}  // namespace vpas
