#pragma once
// The location listener: the located camera in content coordinates, or a failure.
#include <functional>

#include "engine/math/Math.h"

namespace pel {

struct VPASLocEventHandler {
  /// A 4x4 rotation and a 4-vector translation (w = 0).
  std::function<void(const Mat4& rotation, const Vec4& translation)> OnVPASLocSuccess;
  std::function<void()> OnVPASLocFailed;
};

}  // namespace pel
