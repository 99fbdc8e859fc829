#include "servers/positioning/visual/MapQuery.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "servers/positioning/visual/Features.h"
#include "servers/positioning/visual/MapMatching.h"
#include "servers/positioning/visual/PoseGeometry.h"
#include "servers/positioning/visual/Vocabulary.h"

namespace pel::vps_server {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point& start) {
  const Clock::time_point now = Clock::now();
  const double ms = std::chrono::duration<double, std::milli>(now - start).count();
  start = now;
  return ms;
}

std::string Decimal(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

/// Where the camera may be, with the matches that bear it out.
struct Hypothesis {
  SolvedPose pose;
  int support = 0;
  Matches inliers;
};

/// A pose for each candidate, judged on all the candidates' matches so that they compare like
/// with like, and the best-supported `count` of them, none within half a metre of a better one.
std::vector<Hypothesis> Hypotheses(const MapFile& map, const std::vector<Matches>& matches, const Matches& all, const cv::Matx33d& k,
                                   const QuerySettings& s) {
  std::vector<Hypothesis> found;
  for (const Matches& m : matches) {
    const Estimate e = SolvePose(m, k, s);
    const double y = e.pose.Position()[1];
    if (e.solved && y >= map.keyframeTop() - s.heightMetres && y <= map.keyframeBottom() + s.heightMetres) found.push_back({e.pose, static_cast<int>(Inliers(all, k, e.pose, s.reprojectionPixels).size()), {}});
  }
  std::stable_sort(found.begin(), found.end(), [](const Hypothesis& a, const Hypothesis& b) { return a.support > b.support; });
  std::vector<Hypothesis> kept;
  for (Hypothesis& h : found) {
    bool near = false;
    for (const Hypothesis& other : kept) near |= cv::norm(other.pose.Position() - h.pose.Position()) < 0.5;
    if (!near && static_cast<int>(kept.size()) < s.hypotheses) kept.push_back(std::move(h));
  }
  return kept;
}

/// Refines a hypothesis on its inliers, again with the matches it guides to, and counts what it
/// then explains.
void Polish(Hypothesis& h, const MapFile& map, const std::vector<Candidate>& candidates, const Features& features,
            const FeatureGrid& grid, const Matches& all, const cv::Matx33d& k, const QuerySettings& s) {
  Refine(Pick(all, Inliers(all, k, h.pose, s.reprojectionPixels)), k, h.pose);
  Matches pool = all;
  if (s.guidedPixels > 0) {
    pool = Union({all, GuidedMatches(map, candidates, features, grid, k, h.pose.Rotation(), h.pose.tvec, s)});
    Refine(Pick(pool, Inliers(pool, k, h.pose, s.reprojectionPixels)), k, h.pose);
  }
  h.inliers = Pick(pool, Inliers(pool, k, h.pose, s.reprojectionPixels));
  h.support = static_cast<int>(h.inliers.points.size());
}

/// Inliers of `other` that `best` does not explain: a look-alike place explains the picture with
/// points of its own, while a worse solve of the same place shares the best one's.
int OwnInliers(const Hypothesis& other, const Hypothesis& best) {
  const std::unordered_set<uint32_t> explained(best.inliers.points.begin(), best.inliers.points.end());
  int own = 0;
  for (uint32_t p : other.inliers.points) own += !explained.contains(p);
  return own;
}

/// A wall seen alone fits two poses: keeps the one that explains the inliers better and notes
/// how much worse the other is.
void SettlePlane(Hypothesis& h, const cv::Matx33d& k, QueryResult& result) {
  for (const Fit& fit : PlanarPoses(h.inliers, k)) {
    if (cv::norm(fit.pose.Position() - h.pose.Position()) < 0.1) continue;
    double better = result.rmsPixels, worse = fit.rms;
    if (fit.rms < result.rmsPixels) {
      std::swap(better, worse);
      h.pose = fit.pose;
      result.rmsPixels = fit.rms;
    }
    result.planarAmbiguity = worse / std::max(better, 1e-6);
    return;
  }
}

/// Why the best hypothesis cannot be the answer; empty when it can.
std::string Objection(const std::vector<Hypothesis>& hypotheses, const Matches& all, const QueryResult& result, const QuerySettings& s) {
  if (hypotheses.empty() || hypotheses[0].support < s.minInliers) {
    return "too few inliers (" + std::to_string(hypotheses.empty() ? 0 : hypotheses[0].support) + " of " +
           std::to_string(all.points.size()) + " matches): not a place the map covers";
  }
  if (result.rivalInliers >= s.rivalShare * hypotheses[0].support) {
    return "a rival pose more than " + Decimal(s.rivalMetres, 0) + " m away explains " + std::to_string(result.rivalInliers) +
           " matches of its own against " + std::to_string(hypotheses[0].support);
  }
  if (result.planarAmbiguity > 0 && result.planarAmbiguity < s.planarAmbiguity) {
    return "its inliers lie on one plane, whose second pose fits nearly as well (" + Decimal(result.planarAmbiguity, 1) + " times the error)";
  }
  if (result.positionSigma > s.maxPositionSigma || result.rotationSigma > s.maxRotationSigma) {
    return "its inliers fix the pose too loosely (" + Decimal(result.positionSigma, 2) + " m, " + Decimal(result.rotationSigma, 1) + " degrees)";
  }
  return "";
}

/// What a query has found before its candidates are matched.
struct Found {
  const Features& features;
  const Vocabulary& vocabulary;
  const std::vector<uint16_t>& words;
  const Matches& matched;
  const cv::Matx33d& k;
  const FeatureGrid& grid;
};

/// The candidates matched and solved: the hypotheses, best first, with the result's figures.
std::vector<Hypothesis> Solve(const MapFile& map, const Found& f, const std::vector<Candidate>& candidates, const QuerySettings& s,
                              QueryResult& result, Clock::time_point& clock) {
  std::vector<Matches> matches;
  for (const Candidate& c : candidates) matches.push_back(MatchKeyframe(map, c.keyframe, f.features, f.vocabulary, f.words, f.matched, s));
  const Matches all = Union(matches);
  result.times.match += Since(clock);
  std::vector<Hypothesis> hypotheses = Hypotheses(map, matches, all, f.k, s);
  for (Hypothesis& h : hypotheses) Polish(h, map, candidates, f.features, f.grid, all, f.k, s);
  std::stable_sort(hypotheses.begin(), hypotheses.end(), [](const Hypothesis& a, const Hypothesis& b) { return a.support > b.support; });
  result.rivalInliers = 0;
  result.planarAmbiguity = 0;
  if (!hypotheses.empty()) {
    Hypothesis& top = hypotheses[0];
    for (size_t h = 1; h < hypotheses.size(); ++h) {
      if (cv::norm(hypotheses[h].pose.Position() - top.pose.Position()) > s.rivalMetres) {
        result.rivalInliers = std::max(result.rivalInliers, OwnInliers(hypotheses[h], top));
      }
    }
    result.inliers = top.support;
    result.rmsPixels = Rms(top.inliers, f.k, top.pose);
    SettlePlane(top, f.k, result);
    std::tie(result.positionSigma, result.rotationSigma) = Spread(top.inliers, f.k, top.pose, std::max(result.rmsPixels, 0.5));
  }
  result.times.pnp += Since(clock);
  result.reason = Objection(hypotheses, all, result, s);
  return hypotheses;
}

/// The distance from the camera nearer than which a tenth of the inliers lie.
double NearInliersMetres(const Hypothesis& h) {
  std::vector<double> depth;
  const cv::Matx33d rotation = h.pose.Rotation();
  for (const cv::Point3f& x : h.inliers.object) depth.push_back((rotation * cv::Vec3d(x.x, x.y, x.z) + h.pose.tvec)[2]);
  if (depth.empty()) return 0;
  std::nth_element(depth.begin(), depth.begin() + static_cast<std::ptrdiff_t>(depth.size() / 10), depth.end());
  return depth[depth.size() / 10];
}

}  // namespace

QueryResult QueryMap(const MapFile& map, const GrayImage& image, const PinholeCamera& camera, const QuerySettings& s,
                     const std::optional<QueryPrior>& prior) {
  QueryResult result;
  Clock::time_point clock = Clock::now();
  const Features features = ThreadExtractor(map.features()).Extract(image);
  result.features = static_cast<int>(features.size());
  result.times.extract = Since(clock);
  if (result.features < s.minFeatures) {
    result.reason = "too few features (" + std::to_string(result.features) + "): a blank or dark view";
    return result;
  }
  const Vocabulary vocabulary(map.vocabulary(), map.features().branching, map.features().vocabularyLevels);
  std::vector<uint16_t> words(features.size());
  for (size_t f = 0; f < features.size(); ++f) words[f] = vocabulary.Word(features.descriptor(f));
  const Matches matched = MatchWords(map, features, words, s);
  std::vector<Candidate> candidates = Retrieve(map, matched, s, prior);
  result.times.retrieve = Since(clock);
  if (candidates.empty()) {
    result.reason = "no keyframe saw its features";
    return result;
  }
  const cv::Matx33d k(camera.fx, 0, camera.cx, 0, camera.fy, camera.cy, 0, 0, 1);
  const FeatureGrid grid(features, image.width, image.height);
  const Found found{features, vocabulary, words, matched, k, grid};
  std::vector<Hypothesis> hypotheses = Solve(map, found, candidates, s, result, clock);
  // A view down a hall can be matched on its far end alone, which fixes the position along the
  // view poorly: the keyframes round the pose found add the near things they saw.
  if (!hypotheses.empty() && NearInliersMetres(hypotheses[0]) > s.farInliersMetres) {
    const cv::Vec3d at = hypotheses[0].pose.Position();
    const std::vector<Candidate> nearer = Retrieve(map, matched, s, QueryPrior{{at[0], at[1], at[2]}, s.nearKeyframesMetres});
    result.times.retrieve += Since(clock);
    if (nearer.size() > candidates.size()) {
      QueryResult again = result;
      std::vector<Hypothesis> second = Solve(map, found, nearer, s, again, clock);
      if (!second.empty()) {
        result = again;
        hypotheses = std::move(second);
        candidates = nearer;
      }
    }
  }
  if (!result.reason.empty()) return result;
  result.positioned = true;
  result.pose = hypotheses[0].pose.CameraToMap();
  const Matches& inliers = hypotheses[0].inliers;
  result.keyframe = static_cast<int>(SharingMost(map, candidates, inliers.points));
  for (size_t i = 0; i < inliers.points.size(); ++i) result.matched.push_back({inliers.image[i].x, inliers.image[i].y, inliers.points[i]});
  return result;
}

}  // namespace pel::vps_server
