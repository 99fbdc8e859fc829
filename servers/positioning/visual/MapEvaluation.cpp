/*
 * Replays a scan's frames through the visual localiser and turns the answers into figures, goals,
 * a table and JSON. Evaluate loads a frame, has FrameOf shape it like a phone's query and lets
 * Errors measure the answer against the scan's own pose. Summarise needs only the collected
 * outcomes, so those of several Evaluate calls can be summed up together. Goals reads what
 * Summarise returns, and both the table and the JSON call Goals, so they agree on what is met.
 */
#include "servers/positioning/visual/MapEvaluation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/json/JsonValue.h"
#include "servers/positioning/visual/GrayJpeg.h"

namespace pel::vps_server {
namespace {

/// The positioning library's default JPEG quality ("config.txt").
constexpr int kJpegQuality = 80;

// Read in pairs with kWithinDegrees by index: an answer must keep both limits of a pair. The pairs
// widen, so an answer within one counts in the wider ones too. Goals reads index 1, and
// EvaluationJson's keys repeat these numbers.
constexpr double kWithinMetres[4] = {0.1, 0.25, 0.5, 5};
constexpr double kWithinDegrees[4] = {1, 2, 5, 10};

// The text is rounded, so use it for display and compare the raw value: 94.96 with one digit reads
// "95.0".
std::string Fixed(double value, int digits) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

// Nearest-rank percentile: the answer is one of the values, never a mean of two. With 4 values and
// share 0.5, ceil(2) - 1 = 1 picks the second smallest; with 10 values and share 0.99, ceil(9.9) -
// 1 = 9 picks the largest. The list comes by value because it is sorted here.
double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(std::ceil(share * static_cast<double>(values.size()))) - (share > 0 ? 1 : 0));
  return values[at];
}

/// The sensor's image turned 90° clockwise, as the positioning engine turns a portrait phone's.
GrayImage TurnedClockwise(const GrayImage& sensor) {
  GrayImage upright;
  upright.width = sensor.height;
  upright.height = sensor.width;
  upright.pixels.resize(sensor.pixels.size());
  for (int y = 0; y < sensor.height; ++y) {
    for (int x = 0; x < sensor.width; ++x) {
      // Sensor column x becomes row x, and sensor row y becomes column height - 1 - y: in a 640 x
      // 480 image the top left pixel (0, 0) lands at column 479, row 0, the top right.
      upright.pixels[static_cast<size_t>(x) * static_cast<size_t>(upright.width) + static_cast<size_t>(sensor.height - 1 - y)] = sensor.at(x, y);
    }
  }
  return upright;
}

/// The frame as the phone would send it: a phone held upright (its sensor's x axis nearer the
/// vertical than its y axis) turns it upright and swaps the principal point.
LocaliserFrame FrameOf(const ScanFrame& scanned, int64_t mapId, const std::string& folder, size_t index) {
  const ScanEntry& e = scanned.entry;
  // Elements 1 and 5 are the map-y, thus vertical, parts of the camera's x and y axes. With x
  // pointing straight down they are 1 and 0, and the image is turned; on a tie it stays as it is.
  const bool upright = std::abs(e.cameraToMap[1]) > std::abs(e.cameraToMap[5]);
  LocaliserFrame frame;
  // A session of its own for every frame: no fix of another frame narrows its search.
  frame.sessionId = folder + "#" + std::to_string(index);
  frame.mapId = mapId;
  frame.frameId = static_cast<int32_t>(index);
  frame.timestampMs = e.seconds * 1000;
  const float cx = static_cast<float>(upright ? e.cy : e.cx), cy = static_cast<float>(upright ? e.cx : e.cy);
  frame.intrinsics = {static_cast<float>(e.fx), 0, cx, 0, static_cast<float>(e.fy), cy, 0, 0, 1};
  frame.trackingPose = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  frame.jpeg = EncodeGrayJpeg(upright ? TurnedClockwise(scanned.gray) : scanned.gray, kJpegQuality);
  frame.width = upright ? e.height : e.width;
  frame.height = upright ? e.width : e.height;
  return frame;
}

/// The camera of the sensor's image turned clockwise, from the sensor's (4 x 4, column by
/// column): L(x, y) lands at column H - 1 - y, row x, so its axes are (-y, x, z) of the sensor's.
std::array<double, 16> UprightCamera(const std::array<double, 16>& sensor) {
  std::array<double, 16> upright = sensor;
  // Only the first two columns change; the view axis and the position stay. A sensor with x = (0,
  // 1, 0) and y = (-1, 0, 0) gets x = (1, 0, 0) and y = (0, 1, 0), which is right and down in the
  // map.
  for (int row = 0; row < 3; ++row) {
    upright[static_cast<size_t>(row)] = -sensor[static_cast<size_t>(4 + row)];
    upright[static_cast<size_t>(4 + row)] = sensor[static_cast<size_t>(row)];
  }
  return upright;
}

/// Distance of the answer's position from the truth, and the angle between their rotations.
std::pair<double, double> Errors(const std::array<double, 12>& pose, const std::array<double, 16>& truth) {
  // The summed products give the trace of one rotation's transpose times the other, which is 1 + 2
  // cos(angle): 3 means no turn, 1 means 90 degrees. Rounding can push the cosine just past 1,
  // where acos would give NaN, hence the clamp. The pose has its translation at 9, the 4 x 4 truth
  // at 12.
  double trace = 0, squared = 0;
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) trace += pose[static_cast<size_t>(c * 3 + r)] * truth[static_cast<size_t>(c * 4 + r)];
    const double d = pose[static_cast<size_t>(9 + c)] - truth[static_cast<size_t>(12 + c)];
    squared += d * d;
  }
  return {std::sqrt(squared), std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) * 180 / M_PI};
}

/// A reason without its numbers, so like reasons count together.
std::string Kind(const std::string& reason) {
  std::string kind;
  // Everything from the first " (" on is dropped; without one, find gives npos and the whole text
  // stays. A run of digits and dots becomes a single N, so "12.5 of 30 (low)" turns into "N of N".
  for (char c : reason.substr(0, reason.find(" ("))) {
    if ((c >= '0' && c <= '9') || c == '.') {
      if (kind.empty() || kind.back() != 'N') kind += 'N';
    } else {
      kind += c;
    }
  }
  return kind;
}

}  // namespace

bool Evaluate(VisualLocaliser& localiser, int64_t mapId, const ScanIndex& scan, size_t every,
              const std::function<void(size_t done, size_t total)>& progress, const AnswerWatcher& answered, std::vector<EvaluatedFrame>& out,
              std::string& error) {
  every = std::max<size_t>(every, 1);
  // Rounded up, since frame 0 is always taken: 10 frames with every = 3 give 4 (0, 3, 6, 9). `out`
  // may already hold another scan's outcomes, so progress counts from its size on entry.
  const size_t total = (scan.frames.size() + every - 1) / every, before = out.size();
  for (size_t i = 0; i < scan.frames.size(); i += every) {
    std::optional<ScanFrame> scanned = LoadScanFrame(scan, i, false, error);
    // Outcomes gathered before the unreadable frame stay in `out`.
    if (!scanned) return false;
    const LocaliserFrame sent = FrameOf(*scanned, mapId, scan.folder, i);
    const QueryResult result = localiser.Query(sent);
    // The values follow the order of EvaluatedFrame's fields. Both errors stay 0 for an unanswered
    // frame, so they mean something only when `positioned` is set.
    EvaluatedFrame frame{result.positioned, 0, 0, result.times, result.reason, result.inliers, result.rivalInliers, result.planarAmbiguity,
                         result.positionSigma};
    const std::array<double, 16>& sensor = scanned->entry.cameraToMap;
    // The answer describes the camera of the image that was sent, so a turned image needs its true
    // pose turned the same way before the two are compared.
    const std::array<double, 16> truth = sent.height > sent.width ? UprightCamera(sensor) : sensor;
    if (result.positioned) std::tie(frame.positionError, frame.rotationErrorDegrees) = Errors(result.pose, truth);
    out.push_back(frame);
    if (answered) answered(sent, result, frame);
    if (progress) progress(out.size() - before, total);
  }
  return true;
}

Evaluation Summarise(const std::vector<EvaluatedFrame>& frames) {
  Evaluation e;
  e.frames = frames.size();
  // At least 1, so an empty list divides by 1 and leaves the shares at 0.
  const double n = std::max<double>(1, static_cast<double>(frames.size()));
  std::vector<double> positions, rotations;
  std::vector<std::vector<double>> stages(6);
  std::map<std::string, size_t> reasons;
  for (const EvaluatedFrame& f : frames) {
    const QueryTimes& t = f.times;
    // The order must match `names` below, and the total must stay first because Goals reads
    // times[0]. Times are taken before the test for an answer, so unanswered queries count in them
    // as well.
    const double parts[6] = {t.total(), t.decode, t.extract, t.retrieve, t.match, t.pnp};
    for (size_t s = 0; s < 6; ++s) stages[s].push_back(parts[s]);
    if (!f.positioned) {
      ++reasons[Kind(f.reason)];
      continue;
    }
    // Shares are of all frames, not of the answered ones: 90 answers in 100 frames can reach at
    // most 0.9 in any `within`.
    e.answered += 1 / n;
    positions.push_back(f.positionError);
    rotations.push_back(f.rotationErrorDegrees);
    for (int w = 0; w < 4; ++w) {
      if (f.positionError <= kWithinMetres[w] && f.rotationErrorDegrees <= kWithinDegrees[w]) e.within[w] += 1 / n;
    }
    // An answer off by 0.3 m is neither within the 0.25 m goal nor wrong.
    if (f.positionError > 0.5 || f.rotationErrorDegrees > 5) ++e.wrong;
  }
  e.medianPositionError = Percentile(positions, 0.5);
  e.medianRotationErrorDegrees = Percentile(rotations, 0.5);
  const char* names[6] = {"query", "decode", "extract", "retrieve", "match", "pnp"};
  for (size_t s = 0; s < 6; ++s) e.times.push_back({names[s], Percentile(stages[s], 0.5), Percentile(stages[s], 0.99)});
  for (const auto& [reason, count] : reasons) e.reasons.emplace_back(reason, count);
  std::sort(e.reasons.begin(), e.reasons.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return e;
}

// Needs an Evaluation from Summarise, which fills times[0]. Each goal is judged on the unrounded
// figure, so a share of 0.9496 shows as "95.0 %" and is still not met. One wrong answer in 200
// frames is exactly 0.5 % and passes. Without frames the accuracy goal fails, while the others
// pass on their zeros.
std::vector<Goal> Goals(const Evaluation& e) {
  const double wrongShare = e.frames ? static_cast<double>(e.wrong) / static_cast<double>(e.frames) : 0;
  return {
      {"within 0.25 m and 2 degrees", ">= 95 %", Fixed(100 * e.within[1], 1) + " %", e.within[1] >= 0.95},
      {"wrong answers (off by > 0.5 m or 5 degrees)", "<= 0.5 %", std::to_string(e.wrong) + " (" + Fixed(100 * wrongShare, 2) + " %)", wrongShare <= 0.005},
      {"time per query, median", "<= 100 ms", Fixed(e.times[0].median, 1) + " ms", e.times[0].median <= 100},
      {"time per query, p99", "<= 250 ms", Fixed(e.times[0].p99, 1) + " ms", e.times[0].p99 <= 250},
  };
}

std::string EvaluationTable(const Evaluation& e, const std::string& title) {
  std::string out = title + "\n\n";
  char line[160];
  auto row = [&](const std::string& what, const std::string& value) {
    std::snprintf(line, sizeof line, "  %-46s %s\n", what.c_str(), value.c_str());
    out += line;
  };
  row("frames", std::to_string(e.frames));
  for (int w = 0; w < 4; ++w) {
    // Limits below a metre get two digits and the others none: "0.10", "0.25", "0.50", "5".
    row("within " + Fixed(kWithinMetres[w], kWithinMetres[w] < 1 ? 2 : 0) + " m and " + Fixed(kWithinDegrees[w], 0) + " degrees",
        Fixed(100 * e.within[w], 1) + " %");
  }
  row("answered", Fixed(100 * e.answered, 1) + " %");
  row("median position error", Fixed(1000 * e.medianPositionError, 1) + " mm");
  row("median rotation error", Fixed(e.medianRotationErrorDegrees, 2) + " degrees");
  for (const StageTime& t : e.times) row("time: " + t.stage + " (median, p99)", Fixed(t.median, 1) + " ms, " + Fixed(t.p99, 1) + " ms");
  for (const auto& [reason, count] : e.reasons) row("not answered: " + reason, std::to_string(count));
  out += "\n  goal                                           target      measured          \n";
  for (const Goal& g : Goals(e)) {
    std::snprintf(line, sizeof line, "  %-46s %-11s %-17s %s\n", g.what.c_str(), g.target.c_str(), g.measured.c_str(), g.met ? "met" : "NOT MET");
    out += line;
  }
  return out;
}

std::string EvaluationJson(const Evaluation& e, int64_t mapId, const std::vector<std::string>& scans) {
  JsonValue root = JsonValue::MakeObject();
  root.Set("mapId", static_cast<int>(mapId));
  JsonValue folders = JsonValue::MakeArray();
  for (const std::string& scan : scans) folders.Push(scan);
  root.Set("scans", std::move(folders));
  root.Set("frames", static_cast<int>(e.frames));
  JsonValue within = JsonValue::MakeObject();
  // One key per pair of kWithinMetres and kWithinDegrees, in the same order. The values are shares
  // from 0 to 1, not per cent as in the table.
  const char* keys[4] = {"0.1m_1deg", "0.25m_2deg", "0.5m_5deg", "5m_10deg"};
  for (int w = 0; w < 4; ++w) within.Set(keys[w], e.within[w]);
  root.Set("within", std::move(within));
  root.Set("answered", e.answered);
  root.Set("wrong", static_cast<int>(e.wrong));
  root.Set("medianPositionErrorMetres", e.medianPositionError);
  root.Set("medianRotationErrorDegrees", e.medianRotationErrorDegrees);
  JsonValue times = JsonValue::MakeObject();
  for (const StageTime& t : e.times) {
    JsonValue stage = JsonValue::MakeObject();
    stage.Set("medianMs", t.median);
    stage.Set("p99Ms", t.p99);
    times.Set(t.stage, std::move(stage));
  }
  root.Set("times", std::move(times));
  JsonValue reasons = JsonValue::MakeObject();
  // Summarise counted the reasons in a map, so each text occurs once and no key overwrites
  // another.
  for (const auto& [reason, count] : e.reasons) reasons.Set(reason, static_cast<int>(count));
  root.Set("notAnswered", std::move(reasons));
  JsonValue goals = JsonValue::MakeArray();
  for (const Goal& g : Goals(e)) {
    JsonValue goal = JsonValue::MakeObject();
    goal.Set("goal", g.what);
    goal.Set("target", g.target);
    goal.Set("measured", g.measured);
    goal.Set("met", g.met);
    goals.Push(std::move(goal));
  }
  root.Set("goals", std::move(goals));
  return root.Dump();
}

}  // namespace pel::vps_server
