#pragma once
// Axis-aligned boxes around the trigger volumes, and a sort and sweep over them: the broad phase
// among the few moving bodies.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

namespace pel {

struct SweepBox {
  Vec3 low;
  Vec3 high;
  /// The caller's number for the volume inside the box.
  uint32_t id = 0;
};

/// A box around `shape`, padded so that rounding never makes it miss a pair that touches.
SweepBox BoundingBox(const WorldShape& shape, uint32_t id);

/// Calls `visit(idA, idB)` once for every two boxes that overlap (touching counts); sorts `boxes`.
template <class Visit>
void ForEachOverlap(std::vector<SweepBox>& boxes, Visit&& visit) {
  std::sort(boxes.begin(), boxes.end(), [](const SweepBox& a, const SweepBox& b) { return a.low.x < b.low.x; });
  for (size_t i = 0; i < boxes.size(); ++i) {
    const SweepBox& a = boxes[i];
    for (size_t j = i + 1; j < boxes.size() && boxes[j].low.x <= a.high.x; ++j) {
      const SweepBox& b = boxes[j];
      if (a.low.y <= b.high.y && b.low.y <= a.high.y && a.low.z <= b.high.z && b.low.z <= a.high.z) visit(a.id, b.id);
    }
  }
}

}  // namespace pel
