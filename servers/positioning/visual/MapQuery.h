#pragma once
// Positions one gray picture on a map: features, their words matched with the map's points,
// the keyframes that saw most of them, matches against each of those keyframes, PnP RANSAC in
// the map frame, the distinct poses refined with guided matches, a rival test, and checks that
// the inliers fix the pose. Safe from many threads at once on one map (each thread keeps its
// own feature extractor).
#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/GrayImage.h"
#include "servers/positioning/visual/MapFile.h"

namespace pel::vps_server {

struct PinholeCamera {
  double fx = 0, fy = 0, cx = 0, cy = 0;
};

struct QuerySettings {
  /// Keyframes whose points are matched, most votes first, and with a prior the best of those
  /// near it besides.
  int candidates = 8;
  int priorCandidates = 4;
  /// Distinct poses (half a metre apart) from the candidates that are refined and compared.
  int hypotheses = 3;
  /// A match's nearest descriptor must be under maxBits and under `ratio` of the next one's.
  int maxBits = 64;
  double ratio = 0.8;
  /// Once a pose is found, points projected within guidedPixels of a feature are matched
  /// when under guidedBits and guidedRatio (0 pixels: no guided matching).
  double guidedPixels = 6;
  int guidedBits = 80;
  double guidedRatio = 0.9;
  double reprojectionPixels = 2;
  int ransacIterations = 300;
  /// An answer needs this many inliers...
  int minInliers = 30;
  /// ...no rival (a pose farther than rivalMetres explaining, with points the answer does not
  /// explain, rivalShare of the answer's inliers)...
  double rivalMetres = 1;
  double rivalShare = 0.6;
  /// ...inliers that do not lie on one plane, or whose plane's second pose fits them this many
  /// times worse...
  double planarAmbiguity = 1.2;
  /// ...and inliers that fix it to within these standard deviations.
  double maxPositionSigma = 0.3;
  double maxRotationSigma = 2;
  /// A camera this much higher or lower than every keyframe of the map is no answer: maps are
  /// made where phones are carried.
  double heightMetres = 1;
  /// Fewer features than this is a blank view.
  int minFeatures = 50;
  /// When a tenth of the inliers lie no nearer than farInliersMetres, the keyframes within
  /// nearKeyframesMetres of the pose found are matched as well.
  double farInliersMetres = 20;
  double nearKeyframesMetres = 4;
};

/// Where the camera probably is (from a session's last fix): candidates near it are added.
struct QueryPrior {
  std::array<double, 3> position{};
  double radiusMetres = 4;
};

/// Milliseconds spent in each stage.
struct QueryTimes {
  double decode = 0, extract = 0, retrieve = 0, match = 0, pnp = 0;
  double total() const { return decode + extract + retrieve + match + pnp; }
};

/// An inlier: where the feature lies in the picture, and the map point it matched.
struct MatchedPoint {
  float u = 0, v = 0;
  uint32_t point = 0;
};

struct QueryResult {
  bool positioned = false;
  /// Camera to map (rotation's columns, then translation), when positioned.
  std::array<double, 12> pose{};
  /// Why not, in words, when not positioned.
  std::string reason;
  int features = 0;
  int inliers = 0;
  /// Inliers of its own of the strongest pose more than rivalMetres away (0: none).
  int rivalInliers = 0;
  /// For inliers on one plane: its second pose's error over the answer's (0: not planar).
  double planarAmbiguity = 0;
  /// Standard deviations of the answer along its worst directions (metres, degrees).
  double positionSigma = 0;
  double rotationSigma = 0;
  /// Root mean square reprojection error of the inliers, in pixels.
  double rmsPixels = 0;
  /// The keyframe that saw the most of the answer's inliers (-1: none), and the inliers.
  int keyframe = -1;
  std::vector<MatchedPoint> matched;
  QueryTimes times;
};

QueryResult QueryMap(const MapFile& map, const GrayImage& image, const PinholeCamera& camera, const QuerySettings& settings = {},
                     const std::optional<QueryPrior>& prior = std::nullopt);

}  // namespace pel::vps_server
