#pragma once
// How well the visual localiser does on a scan it has never seen: every frame (or every n-th)
// localised as the server would (the frame as a JPEG of quality 80, then decoded), compared
// with its true pose, summed up against the goals.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "servers/positioning/visual/MapFile.h"
#include "servers/positioning/visual/MapQuery.h"
#include "servers/positioning/visual/ScanFolder.h"
#include "servers/positioning/visual/VisualLocaliser.h"

namespace pel::vps_server {

/// One frame's outcome.
struct EvaluatedFrame {
  bool positioned = false;
  double positionError = 0;
  double rotationErrorDegrees = 0;
  QueryTimes times;
  std::string reason;
  /// The query's own figures (MapQuery's QueryResult), for a look at a single frame.
  int inliers = 0;
  int rivalInliers = 0;
  double planarAmbiguity = 0;
  double positionSigma = 0;
};

/// A stage's milliseconds per query.
struct StageTime {
  std::string stage;
  double median = 0, p99 = 0;
};

struct Evaluation {
  size_t frames = 0;
  /// Shares of all frames answered within (0.1 m, 1°), (0.25 m, 2°), (0.5 m, 5°), (5 m, 10°).
  double within[4] = {0, 0, 0, 0};
  double answered = 0;
  /// Answered and off by more than 0.5 m or 5°.
  size_t wrong = 0;
  double medianPositionError = 0;
  double medianRotationErrorDegrees = 0;
  /// The whole query, then decode, extract, retrieve, match and PnP.
  std::vector<StageTime> times;
  /// Why frames were not answered, with how many each.
  std::vector<std::pair<std::string, size_t>> reasons;
};

/// Localises frames 0, every, 2 x every, ... of `scan` on map `mapId` through `localiser`, on
/// this thread, each as a session of its own (no prior); false with `error` set when a frame
/// cannot be read.
/// `answered` (may be empty) sees each frame as sent, the localiser's result and the outcome.
using AnswerWatcher = std::function<void(const LocaliserFrame& sent, const QueryResult& result, const EvaluatedFrame& outcome)>;
bool Evaluate(VisualLocaliser& localiser, int64_t mapId, const ScanIndex& scan, size_t every,
              const std::function<void(size_t done, size_t total)>& progress, const AnswerWatcher& answered, std::vector<EvaluatedFrame>& out,
              std::string& error);
/// Sums up single outcomes (Evaluate's last step).
Evaluation Summarise(const std::vector<EvaluatedFrame>& frames);

/// One goal of the evaluation, measured.
struct Goal {
  std::string what;
  std::string target;
  std::string measured;
  bool met = false;
};
std::vector<Goal> Goals(const Evaluation& e);
/// The table people read, and the same as JSON.
std::string EvaluationTable(const Evaluation& e, const std::string& title);
std::string EvaluationJson(const Evaluation& e, int64_t mapId, const std::vector<std::string>& scans);

}  // namespace pel::vps_server
