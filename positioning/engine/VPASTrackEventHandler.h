#pragma once
// The track listener: the positioned camera in content coordinates, or a lost frame.
#include <functional>

#include "engine/math/Math.h"

namespace pel {

struct VPASTrackEventHandler {
  using Success = std::function<void(const Mat4& rotation, const Vec4& translation)>;
  using Failed = std::function<void()>;

  VPASTrackEventHandler(Success trackSuccess, Failed trackFailed)
      : OnVPASTrackSuccess(std::move(trackSuccess)), OnVPASTrackFailed(std::move(trackFailed)) {}

  Success OnVPASTrackSuccess;
  Failed OnVPASTrackFailed;
};

}  // namespace pel
