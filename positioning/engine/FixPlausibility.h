#pragma once
// Whether a positioned camera pose can be the phone's: on the floor (within a few metres of its
// walkable surface, where one is built) and no farther from the last pose taken than the phone
// can have been carried since. A server answering a pose far off is then not taken as a fix.
#include <optional>

#include "engine/math/Math.h"

namespace pel {

class FixPlausibility {
 public:
  static constexpr float kOffFloorMetres = 3;
  /// A brisk walk, with room for the fused pose's own small corrections.
  static constexpr float kFastestMetresPerSecond = 3;
  static constexpr float kJumpSlackMetres = 1;

  /// True when the camera at `position` (content coordinates) at `seconds` (the world's clock)
  /// can be the phone's, and it becomes the last pose taken. The first pose refused after one
  /// taken is logged, with why.
  bool Take(Vec3 position, double seconds);

 private:
  std::optional<Vec3> last_;
  double lastSeconds_ = 0;
  bool refusing_ = false;
};

}  // namespace pel
