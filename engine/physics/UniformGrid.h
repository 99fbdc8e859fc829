#pragma once
// A uniform grid over the floor (x and z) of boxes that do not move: a moving box meets only the
// boxes of the cells it covers, so a step costs about the movers times their neighbours, however
// many static volumes the floor holds.
#include <cstdint>
#include <vector>

#include "engine/physics/SweepAndPrune.h"

namespace pel {

class UniformGrid {
 public:
  /// Files `boxes` (kept by value) in cells sized after their mean footprint.
  void Build(const std::vector<SweepBox>& boxes);

  /// Calls `visit(id)` once for every filed box that overlaps `box` (touching counts).
  template <class Visit>
  void ForEachOverlap(const SweepBox& box, Visit&& visit) const;

 private:
  struct CellRange {
    int x0, z0, x1, z1;
  };
  CellRange RangeOf(const SweepBox& box) const;
  static bool Touch(const SweepBox& a, const SweepBox& b) {
    return a.low.x <= b.high.x && b.low.x <= a.high.x && a.low.y <= b.high.y && b.low.y <= a.high.y &&
           a.low.z <= b.high.z && b.low.z <= a.high.z;
  }

  std::vector<SweepBox> boxes_;
  /// Boxes too large (or not finite) to file: met by every query.
  std::vector<uint32_t> oversize_;
  /// The boxes of cell c are cellItems_[cellStart_[c] .. cellStart_[c + 1]), indices into boxes_.
  std::vector<uint32_t> cellStart_;
  std::vector<uint32_t> cellItems_;
  std::vector<CellRange> ranges_;
  float originX_ = 0, originZ_ = 0, cellSize_ = 1;
  int columns_ = 0, rows_ = 0;
};

template <class Visit>
void UniformGrid::ForEachOverlap(const SweepBox& box, Visit&& visit) const {
  for (uint32_t i : oversize_) {
    if (Touch(box, boxes_[i])) visit(boxes_[i].id);
  }
  if (columns_ == 0) return;
  const CellRange r = RangeOf(box);
  for (int z = r.z0; z <= r.z1; ++z) {
    for (int x = r.x0; x <= r.x1; ++x) {
      const auto cell = static_cast<size_t>(z) * static_cast<size_t>(columns_) + static_cast<size_t>(x);
      for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const uint32_t i = cellItems_[k];
        const CellRange& s = ranges_[i];
        // A box filed in several cells is told in the first cell both ranges share.
        if (x != std::max(r.x0, s.x0) || z != std::max(r.z0, s.z0)) continue;
        if (Touch(box, boxes_[i])) visit(boxes_[i].id);
      }
    }
  }
}

}  // namespace pel
