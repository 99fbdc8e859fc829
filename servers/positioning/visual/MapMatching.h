#pragma once
// Matching a picture's features with a map's points (used by MapQuery): through their words
// over the whole map, against one keyframe's points, or guided by a pose. Inside the visual
// localiser only: it speaks OpenCV's point types.
#include <cstdint>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "servers/positioning/visual/Features.h"
#include "servers/positioning/visual/MapFile.h"
#include "servers/positioning/visual/MapQuery.h"
#include "servers/positioning/visual/Vocabulary.h"

namespace pel::vps_server {

/// Picture points paired with map points.
struct Matches {
  std::vector<cv::Point3f> object;
  std::vector<cv::Point2f> image;
  std::vector<uint32_t> points;

  void Add(const MapFile& map, uint32_t point, const Features& features, size_t feature);
  void Add(const Matches& from, size_t i);
};

struct Candidate {
  uint32_t keyframe;
  float score;
};

/// Each feature against every map point of its word: the nearest when clearly nearer than the
/// next; each point keeps its nearest feature.
Matches MatchWords(const MapFile& map, const Features& features, const std::vector<uint16_t>& words, const QuerySettings& s);
/// The keyframes that saw the most of the matched points (points many keyframes saw, far ones,
/// count less), and with a prior the best of those near it too.
std::vector<Candidate> Retrieve(const MapFile& map, const Matches& matched, const QuerySettings& s, const std::optional<QueryPrior>& prior);
/// Each feature against the keyframe's points under its own first-level node, with the word
/// matches of points the keyframe saw.
Matches MatchKeyframe(const MapFile& map, uint32_t keyframe, const Features& features, const Vocabulary& vocabulary,
                      const std::vector<uint16_t>& words, const Matches& matched, const QuerySettings& s);

/// Features by where they lie, in square cells.
struct FeatureGrid {
  static constexpr float kCell = 16;
  FeatureGrid(const Features& features, int width, int height);
  int columns = 0, rows = 0;
  std::vector<std::vector<int>> cells;
};

/// The candidates' points projected into the picture under a pose, each matched with the
/// features near where it lands: this brings in points whose word differs from the feature's,
/// often the near ones that fix the pose.
Matches GuidedMatches(const MapFile& map, const std::vector<Candidate>& candidates, const Features& features, const FeatureGrid& grid,
                      const cv::Matx33d& k, const cv::Matx33d& rotation, const cv::Vec3d& translation, const QuerySettings& s);

/// The matches of all, each map point once.
Matches Union(const std::vector<Matches>& all);
Matches Pick(const Matches& m, const std::vector<int>& which);
/// The candidate keyframe that saw the most of `points`.
uint32_t SharingMost(const MapFile& map, const std::vector<Candidate>& candidates, const std::vector<uint32_t>& points);

}  // namespace pel::vps_server
