/*
 * Pairs picture features with map points by descriptor distance, in stages that feed each other.
 * Word matches over the whole map vote for keyframes, the chosen keyframes are matched one by one,
 * and once a pose is known their points are projected to find further pairs. Every matching stage
 * filters through Nearest, which rejects ambiguous pairs, and Closest, which settles rival claims
 * to one key. The remaining functions merge match sets, select from them and name the keyframe
 * that shares most points.
 */
#include "servers/positioning/visual/MapMatching.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "servers/positioning/visual/Hamming.h"

namespace pel::vps_server {
namespace {

// Elements 9 to 11 of cameraToMap are its translation, which is the camera's position in the map.
double Distance(const float* cameraToMap, const std::array<double, 3>& p) {
  const double dx = cameraToMap[9] - p[0], dy = cameraToMap[10] - p[1], dz = cameraToMap[11] - p[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

/// The nearest of a run of candidates and whether it is clearly nearer than the next.
struct Nearest {
  // With a single candidate second stays 256, so at a ratio of 0.8 the bound is 204.8 and maxBits
  // decides alone.
  int bits = 256, second = 256;
  int64_t at = -1;
  void Offer(int distance, int64_t index) {
    // The old best must move to second before it is overwritten. Equal distances land in second
    // too, so a tie fails Clear for a ratio up to 1. At 0.8, 40 bits against 60 passes (40 < 48),
    // while 40 against 45 fails (40 is not below 36).
    if (distance < bits) second = bits, bits = distance, at = index;
    else if (distance < second) second = distance;
  }
  bool Clear(int maxBits, double ratio) const { return at >= 0 && bits < maxBits && bits < ratio * second; }
};

/// Keeps, for each key, the pairing with the fewest differing bits.
template <class Key>
struct Closest {
  std::unordered_map<Key, std::pair<int64_t, int>> best;
  void Offer(Key key, int64_t other, int bits) {
    auto [entry, fresh] = best.try_emplace(key, other, bits);
    // On equal bits the earlier pairing stays.
    if (!fresh && bits < entry->second.second) entry->second = {other, bits};
  }
};

}  // namespace

// The three vectors grow in step, so one index means the same match in each. Pixels are stored as
// x, y pairs, hence 2 * feature.
void Matches::Add(const MapFile& map, uint32_t point, const Features& features, size_t feature) {
  const float* p = map.point(point);
  object.emplace_back(p[0], p[1], p[2]);
  image.emplace_back(features.pixels[2 * feature], features.pixels[2 * feature + 1]);
  points.push_back(point);
}

void Matches::Add(const Matches& from, size_t i) {
  object.push_back(from.object[i]);
  image.push_back(from.image[i]);
  points.push_back(from.points[i]);
}

Matches MatchWords(const MapFile& map, const Features& features, const std::vector<uint16_t>& words, const QuerySettings& s) {
  Closest<uint32_t> byPoint;
  for (size_t f = 0; f < features.size(); ++f) {
    Nearest nearest;
    // A word's points have consecutive indexes, so the loop counter is itself the point index.
    for (uint32_t p = map.wordStart(words[f]); p < map.wordEnd(words[f]); ++p) nearest.Offer(Hamming(features.descriptor(f), map.descriptor(p)), p);
    if (nearest.Clear(s.maxBits, s.ratio)) byPoint.Offer(static_cast<uint32_t>(nearest.at), static_cast<int64_t>(f), nearest.bits);
  }
  Matches out;
  for (const auto& [point, chosen] : byPoint.best) out.Add(map, point, features, static_cast<size_t>(chosen.first));
  return out;
}

std::vector<Candidate> Retrieve(const MapFile& map, const Matches& matched, const QuerySettings& s, const std::optional<QueryPrior>& prior) {
  std::vector<float> votes(map.keyframes().size(), 0);
  const float keyframes = static_cast<float>(map.keyframes().size());
  for (uint32_t p : matched.points) {
    const std::span<const uint32_t> seers = map.keyframesOf(p);
    // A point seen by 10 of 100 keyframes gives each of them log 10, about 2.3 votes; one seen by
    // all 100 gives log 1 = 0. The max avoids dividing by zero.
    const float weight = std::log(keyframes / static_cast<float>(std::max<size_t>(seers.size(), 1)));
    for (uint32_t k : seers) votes[k] += weight;
  }
  std::vector<Candidate> all;
  for (size_t k = 0; k < votes.size(); ++k) {
    if (votes[k] > 0) all.push_back({static_cast<uint32_t>(k), votes[k]});
  }
  auto better = [](const Candidate& a, const Candidate& b) { return a.score > b.score || (a.score == b.score && a.keyframe < b.keyframe); };
  std::sort(all.begin(), all.end(), better);
  // At least one keyframe is taken whenever any has votes, even if the setting is zero or less.
  std::vector<Candidate> chosen(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), static_cast<size_t>(std::max(s.candidates, 1)))));
  // The best of the keyframes round a session's last fix join them: they help where the picture
  // looks like other places, and cannot keep out the place the picture shows.
  int added = 0;
  // Starts just past those already chosen, so no keyframe enters twice; without a prior the loop
  // does not run.
  for (size_t i = chosen.size(); prior && i < all.size() && added < s.priorCandidates; ++i) {
    if (Distance(map.keyframes()[all[i].keyframe].cameraToMap, prior->position) > prior->radiusMetres) continue;
    chosen.push_back(all[i]);
    ++added;
  }
  return chosen;
}

Matches MatchKeyframe(const MapFile& map, uint32_t keyframe, const Features& features, const Vocabulary& vocabulary,
                      const std::vector<uint16_t>& words, const Matches& matched, const QuerySettings& s) {
  const std::span<const uint32_t> seen = map.observations(map.keyframes()[keyframe]);
  // The keyframe's points lie sorted by first-level node: where each node's run starts.
  std::vector<uint32_t> start(static_cast<size_t>(vocabulary.branching()) + 1, 0);
  // Counts go one slot late so that the running sum turns them into starts: nodes holding 2, 0 and
  // 3 points give 0, 2, 2, 5, and node 2 owns positions 2 to 4. This depends on the observations
  // being sorted by node.
  for (uint32_t p : seen) ++start[static_cast<size_t>(vocabulary.NodeOf(map.word(p))) + 1];
  for (size_t n = 1; n < start.size(); ++n) start[n] += start[n - 1];
  Closest<uint32_t> byPoint;
  for (size_t f = 0; f < features.size(); ++f) {
    const size_t node = static_cast<size_t>(vocabulary.NodeOf(words[f]));
    Nearest nearest;
    // A node spans several words, so a point whose word differs slightly from the feature's can
    // still be found here.
    for (uint32_t i = start[node]; i < start[node + 1]; ++i) nearest.Offer(Hamming(features.descriptor(f), map.descriptor(seen[i])), seen[i]);
    if (nearest.Clear(s.maxBits, s.ratio)) byPoint.Offer(static_cast<uint32_t>(nearest.at), static_cast<int64_t>(f), nearest.bits);
  }
  Matches out;
  for (const auto& [point, chosen] : byPoint.best) out.Add(map, point, features, static_cast<size_t>(chosen.first));
  for (size_t i = 0; i < matched.points.size(); ++i) {
    const std::span<const uint32_t> seers = map.keyframesOf(matched.points[i]);
    // The keyframe's own pairing wins over the word match for the same point, which keeps points
    // unique in the result.
    if (std::find(seers.begin(), seers.end(), keyframe) != seers.end() && !byPoint.best.contains(matched.points[i])) out.Add(matched, i);
  }
  return out;
}

// The extra column and row hold the remainder: a width of 650 gives 40 full cells and a 41st for
// the last 10 pixels. Features outside the grid are left out.
FeatureGrid::FeatureGrid(const Features& features, int width, int height)
    : columns(static_cast<int>(static_cast<float>(width) / kCell) + 1),
      rows(static_cast<int>(static_cast<float>(height) / kCell) + 1),
      cells(static_cast<size_t>(columns) * static_cast<size_t>(rows)) {
  for (size_t f = 0; f < features.size(); ++f) {
    const int x = static_cast<int>(features.pixels[2 * f] / kCell), y = static_cast<int>(features.pixels[2 * f + 1] / kCell);
    if (x >= 0 && y >= 0 && x < columns && y < rows) cells[static_cast<size_t>(y * columns + x)].push_back(static_cast<int>(f));
  }
}

Matches GuidedMatches(const MapFile& map, const std::vector<Candidate>& candidates, const Features& features, const FeatureGrid& grid,
                      const cv::Matx33d& k, const cv::Matx33d& rotation, const cv::Vec3d& translation, const QuerySettings& s) {
  std::vector<uint32_t> points;
  for (const Candidate& c : candidates) {
    const std::span<const uint32_t> seen = map.observations(map.keyframes()[c.keyframe]);
    points.insert(points.end(), seen.begin(), seen.end());
  }
  std::sort(points.begin(), points.end());
  // Neighbouring keyframes share points; after this each is projected once.
  points.erase(std::unique(points.begin(), points.end()), points.end());
  const double radius = s.guidedPixels;
  // Here points look for features, the reverse of the other matchers, so the contested key is the
  // feature and each keeps its closest point.
  Closest<int64_t> byFeature;
  for (uint32_t p : points) {
    const float* x = map.point(p);
    const cv::Vec3d c = rotation * cv::Vec3d(x[0], x[1], x[2]) + translation;
    // Skips points behind the camera or almost at it, where the division by depth is meaningless
    // or blows up.
    if (c[2] < 0.1) continue;
    const double u = k(0, 0) * c[0] / c[2] + k(0, 2), v = k(1, 1) * c[1] / c[2] + k(1, 2);
    // The cells the search square touches: u = 100 with radius 6 spans 94 to 106, columns 5 and 6.
    // A point landing well outside the picture leaves an empty range, so the loops do nothing.
    const int x0 = std::max(0, static_cast<int>((u - radius) / FeatureGrid::kCell));
    const int x1 = std::min(grid.columns - 1, static_cast<int>((u + radius) / FeatureGrid::kCell));
    const int y0 = std::max(0, static_cast<int>((v - radius) / FeatureGrid::kCell));
    const int y1 = std::min(grid.rows - 1, static_cast<int>((v + radius) / FeatureGrid::kCell));
    Nearest nearest;
    for (int gy = y0; gy <= y1; ++gy) {
      for (int gx = x0; gx <= x1; ++gx) {
        for (int f : grid.cells[static_cast<size_t>(gy * grid.columns + gx)]) {
          const double du = features.pixels[2 * static_cast<size_t>(f)] - u, dv = features.pixels[2 * static_cast<size_t>(f) + 1] - v;
          // Cells only narrow the search; the circle test decides.
          if (du * du + dv * dv <= radius * radius) nearest.Offer(Hamming(features.descriptor(static_cast<size_t>(f)), map.descriptor(p)), f);
        }
      }
    }
    if (nearest.Clear(s.guidedBits, s.guidedRatio)) byFeature.Offer(nearest.at, p, nearest.bits);
  }
  Matches out;
  for (const auto& [feature, chosen] : byFeature.best) out.Add(map, static_cast<uint32_t>(chosen.first), features, static_cast<size_t>(feature));
  return out;
}

// The first set holding a point wins, so order matters: Polish passes the existing matches before
// the guided ones and thereby keeps their pairings.
Matches Union(const std::vector<Matches>& all) {
  Matches out;
  std::unordered_set<uint32_t> taken;
  for (const Matches& m : all) {
    for (size_t i = 0; i < m.points.size(); ++i) {
      if (taken.insert(m.points[i]).second) out.Add(m, i);
    }
  }
  return out;
}

Matches Pick(const Matches& m, const std::vector<int>& which) {
  Matches out;
  for (int i : which) out.Add(m, static_cast<size_t>(i));
  return out;
}

// Needs at least one candidate. Ties go to the earlier one, and if none saw any of the points the
// first is returned.
uint32_t SharingMost(const MapFile& map, const std::vector<Candidate>& candidates, const std::vector<uint32_t>& points) {
  const std::unordered_set<uint32_t> wanted(points.begin(), points.end());
  uint32_t best = candidates.front().keyframe;
  size_t bestCount = 0;
  for (const Candidate& c : candidates) {
    size_t count = 0;
    for (uint32_t p : map.observations(map.keyframes()[c.keyframe])) count += wanted.contains(p);
    if (count > bestCount) bestCount = count, best = c.keyframe;
  }
  return best;
}

}  // namespace pel::vps_server
