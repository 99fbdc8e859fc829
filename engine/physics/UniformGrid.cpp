/*
 * Files static boxes in floor cells as one flat array, so a query reads only the runs of the cells
 * it covers. Build measures the finite boxes, picks a cell size, counts entries per cell, turns
 * the counts into offsets and then writes the indices. RangeOf serves both filing and queries, so
 * the two agree on cells.
 */
#include "engine/physics/UniformGrid.h"

#include <algorithm>
#include <cmath>

namespace pel {
namespace {

/// A box over this many cells is met by every query rather than filed in each of them.
constexpr int kMaxCellsPerBox = 64;

// Height is not checked, because cells divide only x and z.
bool Finite(const SweepBox& b) {
  return std::isfinite(b.low.x) && std::isfinite(b.low.z) && std::isfinite(b.high.x) && std::isfinite(b.high.z);
}

}  // namespace

UniformGrid::CellRange UniformGrid::RangeOf(const SweepBox& box) const {
  auto cell = [this](float at, float origin, int count) {
    // Clamped while still a float, since casting an infinite or huge value to int is undefined.
    // Boxes beyond the grid land in border cells.
    const float c = std::floor((at - origin) / cellSize_);
    return static_cast<int>(std::clamp(c, 0.0f, static_cast<float>(count - 1)));
  };
  return {cell(box.low.x, originX_, columns_), cell(box.low.z, originZ_, rows_), cell(box.high.x, originX_, columns_),
          cell(box.high.z, originZ_, rows_)};
}

void UniformGrid::Build(const std::vector<SweepBox>& boxes) {
  boxes_ = boxes;
  oversize_.clear();
  ranges_.assign(boxes_.size(), CellRange{0, 0, -1, -1});
  columns_ = rows_ = 0;
  float lowX = INFINITY, lowZ = INFINITY, highX = -INFINITY, highZ = -INFINITY, side = 0;
  size_t finite = 0;
  for (const SweepBox& b : boxes_) {
    if (!Finite(b)) continue;
    lowX = std::min(lowX, b.low.x), lowZ = std::min(lowZ, b.low.z);
    highX = std::max(highX, b.high.x), highZ = std::max(highZ, b.high.z);
    side += std::max(b.high.x - b.low.x, b.high.z - b.low.z);
    ++finite;
  }
  if (finite > 0) {
    originX_ = lowX, originZ_ = lowZ;
    // Cells about the size of a volume; no more cells than a few per volume on a sparse floor.
    cellSize_ = std::max(side / static_cast<float>(finite), 1e-3f);
    const double area = static_cast<double>(highX - lowX) * static_cast<double>(highZ - lowZ);
    // Ten boxes of side 1 on a 100 by 100 floor allow 104 cells, so the cell side grows from 1 to
    // about 9.8.
    const double maxCells = 4.0 * static_cast<double>(finite) + 64;
    if (area / (static_cast<double>(cellSize_) * cellSize_) > maxCells) {
      cellSize_ = static_cast<float>(std::sqrt(area / maxCells));
    }
    columns_ = static_cast<int>(std::floor((highX - lowX) / cellSize_)) + 1;
    rows_ = static_cast<int>(std::floor((highZ - lowZ) / cellSize_)) + 1;
  }
  std::vector<uint32_t> counts(static_cast<size_t>(columns_) * static_cast<size_t>(rows_) + 1, 0);
  for (size_t i = 0; i < boxes_.size(); ++i) {
    const SweepBox& b = boxes_[i];
    const CellRange r = columns_ > 0 && Finite(b) ? RangeOf(b) : CellRange{0, 0, -1, -1};
    const int cells = (r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1);
    // The empty range marks boxes that are not finite. A box over 8 by 8 cells is filed, one over
    // 9 by 8 is not.
    if (r.x1 < r.x0 || cells > kMaxCellsPerBox) {
      oversize_.push_back(static_cast<uint32_t>(i));
      continue;
    }
    ranges_[i] = r;
    for (int z = r.z0; z <= r.z1; ++z) {
      for (int x = r.x0; x <= r.x1; ++x) ++counts[static_cast<size_t>(z) * static_cast<size_t>(columns_) + static_cast<size_t>(x)];
    }
  }
  // Counts 2, 0, 1 and the spare last 0 become starts 0, 2, 2, 3, so the final entry is the total.
  cellStart_.assign(counts.size(), 0);
  for (size_t c = 1; c < counts.size(); ++c) cellStart_[c] = cellStart_[c - 1] + counts[c - 1];
  cellItems_.resize(cellStart_.back());
  // A separate copy advances as items are placed, leaving cellStart_ intact for queries.
  std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (size_t i = 0; i < boxes_.size(); ++i) {
    const CellRange& r = ranges_[i];
    for (int z = r.z0; z <= r.z1; ++z) {
      for (int x = r.x0; x <= r.x1; ++x) {
        cellItems_[fill[static_cast<size_t>(z) * static_cast<size_t>(columns_) + static_cast<size_t>(x)]++] =
            static_cast<uint32_t>(i);
      }
    }
  }
}

}  // namespace pel
