#pragma once
// A recorded walk in the pose-file format: one line per frame, space-separated: the frame
// number, its time in ms from the walk's start, the camera's rotation row by row and its
// position (content coordinates). Poses between two lines are interpolated; after the last line
// the walk stands still.
#include <optional>
#include <string>
#include <vector>

#include "engine/ar/ARDevices.h"

namespace pel {

class PoseFileWalk {
 public:
  /// nullopt with `error` set when the file cannot be read, a line is not 14 finite numbers
  /// (as single precision), or the times do not increase.
  static std::optional<PoseFileWalk> Load(const std::string& path, std::string& error);

  /// The pose `seconds` after the walk's start.
  ARPose At(double seconds) const;

  struct Stray {
    /// The file's line, from 1.
    int line = 0;
    Vec3 position{0, 0, 0};
  };
  /// The first position outside the box from `low` to `high`; nullopt when all lie inside.
  std::optional<Stray> FirstOutside(Vec3 low, Vec3 high) const;

 private:
  std::vector<double> times_;
  std::vector<ARPose> poses_;
  std::vector<int> lines_;
};

}  // namespace pel
