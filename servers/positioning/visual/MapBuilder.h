#pragma once
// Builds a floor's map from frames with depth and true poses: each frame's keypoints lifted to
// 3D by its depth (exact while a model or depth sensor gives it; no triangulation), merged into
// points of the floor (observations within 5 cm with like descriptors become one point), a
// vocabulary learnt from the points, and the keyframes with their words for retrieval.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "servers/positioning/visual/MapFile.h"
#include "servers/positioning/visual/ScanFolder.h"

namespace pel::vps_server {

/// One frame's keypoints that have a depth, in the map frame.
struct KeyframeFeatures {
  KeyframeRecord record{};
  /// x, y, z per keypoint.
  std::vector<float> points;
  std::vector<uint8_t> descriptors;
};

/// The keypoints of `frame` (which needs its depth) lifted into the map frame; safe on any
/// thread, so frames can be extracted in parallel and added in order.
KeyframeFeatures ExtractKeyframe(const ScanFrame& frame, const FeatureParameters& parameters);

class MapBuilder {
 public:
  MapBuilder(int64_t mapId, FeatureParameters parameters) : mapId_(mapId), parameters_(parameters) {}

  /// Adds a keyframe (in the order they should keep: the map is the same for the same order).
  void Add(const KeyframeFeatures& keyframe);
  size_t keyframeCount() const { return keyframes_.size(); }
  size_t pointCount() const { return points_.size(); }
  /// The finished map: points' descriptors chosen, vocabulary learnt, keyframes indexed.
  MapContents Finish();

 private:
  struct Point {
    float position[3];
    uint32_t observations = 0;
    /// A few of the descriptors it was seen with; the one nearest the others is kept.
    std::vector<uint8_t> descriptors;
  };
  /// The point `position` and `descriptor` belong to, or a new one.
  uint32_t Merge(const float* position, const uint8_t* descriptor);

  int64_t mapId_;
  FeatureParameters parameters_;
  std::vector<Point> points_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
  std::vector<KeyframeRecord> keyframes_;
  std::vector<std::vector<uint32_t>> keyframePoints_;
};

}  // namespace pel::vps_server
