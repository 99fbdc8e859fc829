/*
 * Turns posed depth frames into a floor map in three stages. ExtractKeyframe lifts one frame's
 * keypoints into map coordinates without touching a builder, Add folds them through Merge into the
 * shared list of points, and Finish turns that list into the arrays of the map. Until Finish,
 * points are numbered in the order they were first seen, and keyframes refer to them by those
 * numbers. Finish renumbers them by vocabulary word and rewrites the keyframes' lists in place, so
 * it is to be called once, after the last Add.
 */
#include "servers/positioning/visual/MapBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "servers/positioning/visual/Features.h"
#include "servers/positioning/visual/Hamming.h"
#include "servers/positioning/visual/Vocabulary.h"

namespace pel::vps_server {
namespace {

// Both the side of a cell and the farthest two observations of one point may lie apart. Because
// the two are equal, Merge needs to look only one cell to each side.
constexpr float kCellMetres = 0.05f;
/// Descriptors of one point seen from two places rarely differ in more bits than this.
constexpr int kSamePointBits = 64;
// Later observations of a point are still counted but their descriptors dropped, which holds a
// point to 256 bytes of them and Medoid to 64 comparisons.
constexpr size_t kKeptDescriptors = 8;
/// Points the vocabulary learns from, at most.
constexpr size_t kVocabularySample = 60000;

// Packs three cell numbers into 21 bits each. The mask wraps negative numbers, so -1 becomes
// 0x1FFFFF and stays distinct from nearby cells. Cells 2^21 apart (about 105 km) share a key,
// which does no harm as Merge checks the real distance.
uint64_t CellKey(int x, int y, int z) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(x) & 0x1FFFFF) << 42) |
         (static_cast<uint64_t>(static_cast<uint32_t>(y) & 0x1FFFFF) << 21) | (static_cast<uint64_t>(static_cast<uint32_t>(z) & 0x1FFFFF));
}

// Rounds down rather than towards zero: -0.01 m falls in cell -1, where a plain cast would make
// cell 0 twice as wide as the others.
int Cell(float v) { return static_cast<int>(std::floor(v / kCellMetres)); }

/// Points farther away than this are small in the frame and their keypoints' places uncertain
/// by more than a centimetre or two; keyframes nearer to them have them.
constexpr float kFarthestMetres = 40;

/// The depth at (u, v) in metres, interpolated between the four pixels around it; 0 where
/// there is none, where it jumps (an edge: the keypoint may belong to either side) or where the
/// surface is seen so obliquely that a pixel spans centimetres of it.
float SteadyDepth(const ScanFrame& frame, float u, float v) {
  const int w = frame.entry.width, h = frame.entry.height;
  const int x = static_cast<int>(std::floor(u)), y = static_cast<int>(std::floor(v));
  // The window below reaches from one pixel before (x, y) to two after, so it has to fit inside
  // the frame.
  if (x < 1 || y < 1 || x >= w - 2 || y >= h - 2) return 0;
  auto at = [&](int px, int py) { return frame.depth[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)]; };
  uint16_t lo = UINT16_MAX, hi = 0;
  for (int dy = -1; dy <= 2; ++dy) {
    for (int dx = -1; dx <= 2; ++dx) lo = std::min(lo, at(x + dx, y + dy)), hi = std::max(hi, at(x + dx, y + dy));
  }
  // Depths are in millimetres here. The 4x4 window may spread by 10 mm or 1% of its nearest depth,
  // whichever is more: 30 mm at 3 m, 10 mm at half a metre. A single pixel without depth makes
  // `lo` 0 and rejects the keypoint.
  if (lo == 0 || hi - lo > std::max(10, lo / 100)) return 0;
  const float fx = u - static_cast<float>(x), fy = v - static_cast<float>(y);
  const float top = static_cast<float>(at(x, y)) * (1 - fx) + static_cast<float>(at(x + 1, y)) * fx;
  const float bottom = static_cast<float>(at(x, y + 1)) * (1 - fx) + static_cast<float>(at(x + 1, y + 1)) * fx;
  const float metres = (top * (1 - fy) + bottom * fy) / 1000.0f;
  return metres <= kFarthestMetres ? metres : 0;
}

/// The descriptor with the least summed distance to the others.
const uint8_t* Medoid(const std::vector<uint8_t>& descriptors) {
  // Needs at least one descriptor, which Merge gives each point it makes. A descriptor's distance
  // to itself is 0, so it need not be left out of the sum; ties go to the earliest. The result
  // points into `descriptors`.
  const size_t n = descriptors.size() / kDescriptorBytes;
  size_t best = 0;
  int bestSum = INT32_MAX;
  for (size_t i = 0; i < n; ++i) {
    int sum = 0;
    for (size_t j = 0; j < n; ++j) sum += Hamming(&descriptors[i * kDescriptorBytes], &descriptors[j * kDescriptorBytes]);
    if (sum < bestSum) bestSum = sum, best = i;
  }
  return &descriptors[best * kDescriptorBytes];
}

}  // namespace

KeyframeFeatures ExtractKeyframe(const ScanFrame& frame, const FeatureParameters& parameters) {
  KeyframeFeatures out;
  const ScanEntry& e = frame.entry;
  KeyframeRecord& r = out.record;
  // The entry's pose is a 4x4 matrix stored by columns; the record drops its bottom row, so the
  // translation moves from 12..14 to 9..11.
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 3; ++row) r.cameraToMap[c * 3 + row] = static_cast<float>(e.cameraToMap[static_cast<size_t>(c * 4 + row)]);
  }
  r.fx = static_cast<float>(e.fx), r.fy = static_cast<float>(e.fy), r.cx = static_cast<float>(e.cx), r.cy = static_cast<float>(e.cy);
  r.width = e.width, r.height = e.height;
  // Without a depth for each pixel the record still goes back, with its pose but no points, and
  // Add then keeps a keyframe that observes nothing.
  if (frame.depth.size() != static_cast<size_t>(e.width) * static_cast<size_t>(e.height)) return out;
  const Features features = ThreadExtractor(parameters).Extract(frame.gray);
  const std::array<double, 16>& m = e.cameraToMap;
  for (size_t i = 0; i < features.size(); ++i) {
    const float u = features.pixels[2 * i], v = features.pixels[2 * i + 1];
    const float d = SteadyDepth(frame, u, v);
    if (d <= 0) continue;
    // Depth is measured along the camera's axis, not along the ray. With fx 960 and cx 640, a
    // keypoint at u = 880 and 4 m deep lies 240 / 960 * 4 = 1 m to the side.
    const double x = (u - e.cx) / e.fx * d, y = (v - e.cy) / e.fy * d, z = d;
    for (int row = 0; row < 3; ++row) out.points.push_back(static_cast<float>(m[static_cast<size_t>(row)] * x + m[static_cast<size_t>(4 + row)] * y + m[static_cast<size_t>(8 + row)] * z + m[static_cast<size_t>(12 + row)]));
    out.descriptors.insert(out.descriptors.end(), features.descriptor(i), features.descriptor(i) + kDescriptorBytes);
  }
  return out;
}

// Among the points within 5 cm, takes the one with the most similar descriptor, or makes a new
// one. A point keeps the position of its first observation, so it never has to move to another
// cell.
uint32_t MapBuilder::Merge(const float* position, const uint8_t* descriptor) {
  const int cx = Cell(position[0]), cy = Cell(position[1]), cz = Cell(position[2]);
  uint32_t best = UINT32_MAX;
  // One above the limit, so that a difference of exactly 64 bits still matches.
  int bestBits = kSamePointBits + 1;
  for (int dz = -1; dz <= 1; ++dz) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        auto cell = cells_.find(CellKey(cx + dx, cy + dy, cz + dz));
        if (cell == cells_.end()) continue;
        for (uint32_t p : cell->second) {
          const Point& point = points_[p];
          const float ex = point.position[0] - position[0], ey = point.position[1] - position[1], ez = point.position[2] - position[2];
          if (ex * ex + ey * ey + ez * ez > kCellMetres * kCellMetres) continue;
          // Only the first descriptor a point was seen with is compared; the others are kept for
          // Medoid.
          const int bits = Hamming(point.descriptors.data(), descriptor);
          if (bits < bestBits) bestBits = bits, best = p;
        }
      }
    }
  }
  if (best == UINT32_MAX) {
    best = static_cast<uint32_t>(points_.size());
    Point point;
    std::memcpy(point.position, position, sizeof point.position);
    points_.push_back(std::move(point));
    cells_[CellKey(cx, cy, cz)].push_back(best);
  }
  // Looked up after the push above, which may have moved the points in memory.
  Point& point = points_[best];
  ++point.observations;
  if (point.descriptors.size() < kKeptDescriptors * kDescriptorBytes) point.descriptors.insert(point.descriptors.end(), descriptor, descriptor + kDescriptorBytes);
  return best;
}

void MapBuilder::Add(const KeyframeFeatures& keyframe) {
  std::vector<uint32_t> seen;
  for (size_t i = 0; i < keyframe.points.size() / 3; ++i) seen.push_back(Merge(&keyframe.points[3 * i], &keyframe.descriptors[kDescriptorBytes * i]));
  // Two keypoints of one frame can merge into the same point, which the keyframe should list once.
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  keyframes_.push_back(keyframe.record);
  keyframePoints_.push_back(std::move(seen));
}

MapContents MapBuilder::Finish() {
  MapContents map;
  map.mapId = mapId_;
  map.features = parameters_;
  std::vector<uint8_t> chosen;
  for (const Point& p : points_) {
    const uint8_t* d = Medoid(p.descriptors);
    chosen.insert(chosen.end(), d, d + kDescriptorBytes);
  }
  // At least 1, since with fewer than 60000 points the division gives 0 and the loop would not
  // advance.
  const size_t stride = std::max<size_t>(1, points_.size() / kVocabularySample);
  std::vector<uint8_t> sample;
  for (size_t i = 0; i < points_.size(); i += stride) sample.insert(sample.end(), &chosen[i * kDescriptorBytes], &chosen[(i + 1) * kDescriptorBytes]);
  map.vocabulary = Vocabulary::Train(sample, parameters_.branching, parameters_.vocabularyLevels, 1);
  const Vocabulary vocabulary(map.vocabulary, parameters_.branching, parameters_.vocabularyLevels);
  std::vector<uint16_t> words(points_.size());
  for (size_t i = 0; i < points_.size(); ++i) words[i] = vocabulary.Word(&chosen[i * kDescriptorBytes]);

  // Points in the order of their words, so a word's points lie together.
  std::vector<uint32_t> order(points_.size()), place(points_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable, so points of one word stay in the order they were first seen and the same input gives
  // the same map.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return words[a] < words[b]; });
  // Counts are gathered one place late and then summed, so word w's points run from wordStarts[w]
  // up to wordStarts[w + 1]. Words 0, 2, 2 out of three give 0, 1, 0, 2 and then 0, 1, 1, 3: word
  // 1 is empty.
  map.wordStarts.assign(static_cast<size_t>(vocabulary.wordCount()) + 1, 0);
  for (uint32_t to = 0; to < order.size(); ++to) {
    const uint32_t from = order[to];
    place[from] = to;
    map.points.insert(map.points.end(), points_[from].position, points_[from].position + 3);
    map.descriptors.insert(map.descriptors.end(), &chosen[from * kDescriptorBytes], &chosen[(from + 1) * kDescriptorBytes]);
    map.words.push_back(words[from]);
    ++map.wordStarts[static_cast<size_t>(words[from]) + 1];
  }
  for (size_t w = 1; w < map.wordStarts.size(); ++w) map.wordStarts[w] += map.wordStarts[w - 1];

  std::vector<std::vector<uint32_t>> seenBy(points_.size());
  for (size_t k = 0; k < keyframes_.size(); ++k) {
    std::vector<uint32_t>& seen = keyframePoints_[k];
    // From first-seen numbers to places in the word order; `map.words` below is indexed by the
    // latter.
    for (uint32_t& p : seen) p = place[p];
    std::sort(seen.begin(), seen.end());
    // Groups a keyframe's points by vocabulary node; the sort before it leaves them ascending
    // within each node.
    std::stable_sort(seen.begin(), seen.end(), [&](uint32_t a, uint32_t b) { return vocabulary.NodeOf(map.words[a]) < vocabulary.NodeOf(map.words[b]); });
    KeyframeRecord record = keyframes_[k];
    record.firstObservation = static_cast<uint32_t>(map.observations.size());
    record.observationCount = static_cast<uint32_t>(seen.size());
    map.observations.insert(map.observations.end(), seen.begin(), seen.end());
    map.keyframes.push_back(record);
    for (uint32_t p : seen) seenBy[p].push_back(static_cast<uint32_t>(k));
  }
  for (const auto& keyframes : seenBy) {
    map.pointStarts.push_back(static_cast<uint32_t>(map.pointKeyframes.size()));
    map.pointKeyframes.insert(map.pointKeyframes.end(), keyframes.begin(), keyframes.end());
  }
  // A closing entry, so the last point's keyframes have an end like the others': lists of 2 and 1
  // give starts 0, 2, 3.
  map.pointStarts.push_back(static_cast<uint32_t>(map.pointKeyframes.size()));
  return map;
}

}  // namespace pel::vps_server
