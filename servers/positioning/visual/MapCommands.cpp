/*
 * Runs the two map commands of the command line. RunBuildMap takes frames from a recorded scan or
 * renders them from a floor bundle, passes them through a KeyframePipeline into a MapBuilder, and
 * writes the finished map. RunEvaluation opens such a map, localises the frames of one or more
 * scans against it, and reports errors and times, with optional files and pictures. Both read
 * their options through ReadOptions and return the exit status: 0 for success, 1 for a failure on
 * the way, 2 for a command line that cannot be run, and 3 when an evaluation misses a goal.
 */
#include "servers/positioning/visual/MapCommands.h"

#include <opencv2/core.hpp>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "engine/assets/ImageConversion.h"
#include "servers/positioning/visual/GrayJpeg.h"
#include "servers/positioning/visual/GridScan.h"
#include "servers/positioning/visual/KeyframePipeline.h"
#include "servers/positioning/visual/MapEvaluation.h"
#include "servers/positioning/visual/MapLibrary.h"
#include "servers/positioning/visual/MatchPicture.h"

namespace pel::vps_server {
namespace {

/// Each option's values, in the order given.
using Options = std::map<std::string, std::vector<std::string>>;

// Gives an empty string for an option that was not given, which callers treat like an empty value.
// Of a repeated option the first value counts. `front` always has something to return, because
// ReadOptions creates an entry only by adding a value to it.
std::string First(const Options& o, const std::string& name) {
  auto found = o.find(name);
  return found == o.end() ? std::string() : found->second.front();
}

/// "--name value" pairs among `allowed`; false (with the message printed) otherwise.
bool ReadOptions(const char* command, const std::vector<std::string>& args, const std::vector<std::string>& allowed, Options& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    const size_t equals = name.find('=');
    // Splits at the first "=", so a value may itself contain one; the value is taken before the
    // name is cut short. Without "=", the next argument is the value whatever it looks like, even
    // if it starts with "--".
    if (equals != std::string::npos) value = name.substr(equals + 1), name = name.substr(0, equals);
    else if (i + 1 < args.size()) value = args[++i];
    else name = "missing:" + name;
    // A name marked "missing:" is never in `allowed`, so an option left without a value ends up
    // here too. The 8 below is the length of that mark.
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      const bool missing = name.starts_with("missing:");
      std::fprintf(stderr, "pelorin-vps %s: %s\n%s", command,
                   missing ? (name.substr(8) + " needs a value").c_str() : ("unknown option " + name).c_str(), MapCommandsUsage());
      return false;
    }
    out[name].push_back(value);
  }
  return true;
}

// Accepts a number only if it takes up the whole text: "12x", an empty text and a number too large
// for 64 bits all fail. `out` is left as it was on failure.
bool Whole(const std::string& text, int64_t minimum, int64_t& out) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < minimum) return false;
  out = value;
  return true;
}

/// A failure that stops the command (exit status 1).
int Fail(const char* command, const std::string& why) {
  std::fprintf(stderr, "pelorin-vps %s: %s\n", command, why.c_str());
  return 1;
}

// For a command line that cannot be run: prints the usage as well and gives status 2, where Fail
// gives 1.
int Usage(const char* command, const std::string& problem) {
  std::fprintf(stderr, "pelorin-vps %s: %s\n%s", command, problem.c_str(), MapCommandsUsage());
  return 2;
}

// The steady clock does not jump when the system's time is set during a long build.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Prints "what: done/total" about every tenth of the way.
struct Progress {
  const char* what;
  size_t total;
  // Starts at 0 so that the first call prints. With 250 frames the lines come at 1, 26, 51 and so
  // on.
  size_t next = 0;
  void Show(size_t done) {
    // The last frame is shown even when it falls between two steps.
    if (done < next && done != total) return;
    std::printf("%s: %zu/%zu frames\n", what, done, total);
    std::fflush(stdout);
    // A step of at least 1 keeps totals below 10 moving on.
    next = done + std::max<size_t>(total / 10, 1);
  }
};

/// A sound map at `path` of that id built from `source`: it needs no building again, and is
/// marked as new so the build sees it so.
bool UpToDate(const std::string& path, int64_t mapId, uint64_t source) {
  // Why a map cannot be opened does not matter here: a missing or unreadable file just means
  // building it.
  std::string ignored;
  std::unique_ptr<MapFile> map = MapFile::Open(path, ignored);
  if (!map || map->mapId() != mapId || map->source() != source) return false;
  std::error_code ec;
  // A failure to set the time is ignored, as the map itself is still good to use.
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
  return true;
}

/// The frame beside its matched keyframe, as DIR/NAME.
bool WritePicture(const std::string& folder, const std::string& name, const LocaliserFrame& sent, const QueryResult& result, const MapFile& map,
                  FloorScene& floor, std::string& error) {
  std::string why;
  const GrayImage frame = DecodeGrayJpeg(sent.jpeg, sent.width, sent.height, why);
  // Needs a positioned result, whose `keyframe` is an index into the map's keyframes; the caller
  // turns the others away first.
  const KeyframeRecord& k = map.keyframes()[static_cast<size_t>(result.keyframe)];
  std::array<float, 12> pose{};
  std::copy(std::begin(k.cameraToMap), std::end(k.cameraToMap), pose.begin());
  // Rendered with the keyframe's own intrinsics and size, so that the pixels of the picture
  // correspond to those of the frame the map was built from.
  const GrayImage keyframe = floor.RenderAt(pose, {k.fx, k.fy, k.cx, k.cy, k.width, k.height});
  std::error_code ec;
  // An error here is not looked at, because writing into a folder that could not be made fails
  // just below and is reported there.
  std::filesystem::create_directories(folder, ec);
  std::ofstream out(std::filesystem::path(folder) / name, std::ios::binary | std::ios::trunc);
  if (!(out << EncodeToPNG(MatchPicture(frame, keyframe, k, map, result.matched)))) {
    error = "cannot write " + (std::filesystem::path(folder) / name).string();
    return false;
  }
  return true;
}

}  // namespace

int RunBuildMap(const std::vector<std::string>& args) {
  Options o;
  if (!ReadOptions("build-map", args, {"--scan", "--floor", "--map-id", "--out"}, o)) return 2;
  int64_t mapId = 0;
  // `count` is 0 or 1 however often an option is repeated, so equal counts mean that both or
  // neither were given.
  if (o.count("--scan") == o.count("--floor") || (o.count("--scan") && o.at("--scan").size() > 1)) {
    return Usage("build-map", "give either one --scan DIR or --floor BUNDLE");
  }
  if (!Whole(First(o, "--map-id"), 0, mapId)) return Usage("build-map", "--map-id takes a whole number of at least 0");
  if (First(o, "--out").empty()) return Usage("build-map", "--out FILE is needed");
  const auto start = std::chrono::steady_clock::now();
  const FeatureParameters parameters;
  MapBuilder builder(mapId, parameters);
  std::string error;
  // Stays 0 for a map built from a scan. FloorHash gives 0 only on failure, so a floor build never
  // mistakes a scan's map for its own.
  uint64_t source = 0;
  {
    // Lives in a block of its own, so its threads have ended before the builder is read below.
    // When a return leaves the block early, the destructor still waits for the frames pushed so
    // far. The number of cores may be reported as 0 when it is not known, hence the lower bound.
    KeyframePipeline pipeline(builder, parameters, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    if (o.count("--scan")) {
      std::optional<ScanIndex> scan = ReadScanIndex(First(o, "--scan"), error);
      if (!scan) return Fail("build-map", error);
      Progress progress{"build-map: read", scan->frames.size()};
      for (size_t i = 0; i < scan->frames.size(); ++i) {
        std::optional<ScanFrame> frame = LoadScanFrame(*scan, i, true, error);
        if (!frame) return Fail("build-map", error);
        pipeline.Push(std::move(*frame));
        progress.Show(i + 1);
      }
    } else {
      // The same settings go into the hash and the rendering; were they to differ, the hash would
      // no longer tell which scan the map came from.
      const GridScanSettings grid;
      source = FloorHash(First(o, "--floor"), grid, error);
      if (!source) return Fail("build-map", error);
      // Asked before the first frame is rendered, as rendering and extracting are the work to be
      // saved.
      if (UpToDate(First(o, "--out"), mapId, source)) {
        std::printf("build-map: %s is up to date with %s\n", First(o, "--out").c_str(), First(o, "--floor").c_str());
        return 0;
      }
      // The total is not known yet; it arrives with each rendered frame and is set before Show
      // reads it.
      Progress progress{"build-map: rendered", 0};
      size_t done = 0;
      auto onFrame = [&](ScanFrame&& frame, size_t total) {
        // Waits while the pipeline's queue is full, which holds rendering to the pace of the
        // workers and bounds the frames in memory.
        pipeline.Push(std::move(frame));
        progress.total = total;
        progress.Show(++done);
      };
      if (!RenderGridScan(First(o, "--floor"), grid, onFrame, error)) return Fail("build-map", error);
    }
    pipeline.Finish();
  }
  // A scan whose index lists no frames gets this far without an error. Stopping here leaves a file
  // already at --out untouched.
  if (builder.keyframeCount() == 0) return Fail("build-map", "the scan has no frames");
  MapContents map = builder.Finish();
  // Set before writing, since UpToDate compares it the next time the map is built from a floor.
  map.source = source;
  if (!WriteMapFile(First(o, "--out"), map, error)) return Fail("build-map", error);
  // Reading the file back shows that it can be opened, and gives the point count and size printed
  // below.
  std::unique_ptr<MapFile> written = MapFile::Open(First(o, "--out"), error);
  if (!written) return Fail("build-map", error);
  std::printf("build-map: map %lld: %zu keyframes, %zu points, %.1f MB in %.0f s: %s\n", static_cast<long long>(mapId), map.keyframes.size(),
              written->pointCount(), static_cast<double>(written->fileBytes()) / 1e6, SecondsSince(start), First(o, "--out").c_str());
  return 0;
}

int RunEvaluation(const std::vector<std::string>& args) {
  Options o;
  if (!ReadOptions("eval", args, {"--map", "--scan", "--every", "--json", "--frames", "--pictures", "--floor"}, o)) return 2;
  // Used when --every is not given: each frame is localised.
  int64_t every = 1;
  if (First(o, "--map").empty() || !o.count("--scan")) return Usage("eval", "--map FILE and --scan DIR are needed");
  if (o.count("--every") && !Whole(First(o, "--every"), 1, every)) return Usage("eval", "--every takes a whole number of at least 1");
  std::string error;
  std::unique_ptr<MapFile> file = MapFile::Open(First(o, "--map"), error);
  if (!file) return Fail("eval", error);
  std::vector<ScanIndex> scans;
  for (const std::string& folder : o.at("--scan")) {
    std::optional<ScanIndex> scan = ReadScanIndex(folder, error);
    if (!scan) return Fail("eval", error);
    scans.push_back(std::move(*scan));
  }
  // The pictures show keyframes rendered from the floor, so neither option is of use without the
  // other.
  if (o.count("--pictures") != o.count("--floor")) return Usage("eval", "--pictures DIR goes with --floor BUNDLE");
  std::unique_ptr<FloorScene> floor;
  if (o.count("--floor") && !(floor = FloorScene::Load(First(o, "--floor"), error))) {
    return Fail("eval", error);
  }
  const int64_t mapId = file->mapId();
  const double megabytes = static_cast<double>(file->fileBytes()) / 1e6;
  // Taken before `file` is moved into the library below. The move leaves the MapFile where it is,
  // but the reference, which the pictures use, is good only as long as the library keeps that map.
  const MapFile& map = *file;
  // Time per query is measured on one core, as one request thread would take it.
  cv::setNumThreads(1);
  VisualLocaliser localiser(std::make_shared<MapLibrary>(std::move(file)));
  std::vector<EvaluatedFrame> frames;
  std::vector<std::string> names;
  for (const ScanIndex& scan : scans) {
    Progress progress{"eval: localised", 0};
    auto onProgress = [&](size_t done, size_t total) {
      progress.total = total;
      progress.Show(done);
    };
    // `frames` gathers the results of all scans, so this marks where the current scan's begin.
    const size_t before = frames.size();
    // Stays empty when no floor was loaded, and no pictures are made.
    AnswerWatcher pictures;
    if (floor) {
      pictures = [&](const LocaliserFrame& sent, const QueryResult& result, const EvaluatedFrame& outcome) {
        const bool off = outcome.positionError > 0.25 || outcome.rotationErrorDegrees > 2;
        // A frame without a position has no matched keyframe to show. Frame 0 is drawn even when
        // its answer is right, as a sample of the scan.
        if (!result.positioned || (!off && sent.frameId != 0)) return;
        const std::string name = std::filesystem::path(scan.folder).filename().string() + "-" + std::to_string(sent.frameId) + ".png";
        // A picture that cannot be written is reported, but the evaluation goes on.
        if (!WritePicture(First(o, "--pictures"), name, sent, result, map, *floor, error)) std::fprintf(stderr, "pelorin-vps eval: %s\n", error.c_str());
      };
    }
    if (!Evaluate(localiser, mapId, scan, static_cast<size_t>(every), onProgress, pictures, frames, error)) {
      return Fail("eval", error);
    }
    // Recovers the frame's number in its scan: with --every 5 the third result is frame 10. This
    // relies on Evaluate adding one entry for each frame it takes, in order, whether positioned or
    // not.
    for (size_t i = before; i < frames.size(); ++i) names.push_back(scan.folder + "\t" + std::to_string((i - before) * static_cast<size_t>(every)));
  }
  if (o.count("--frames")) {
    std::ofstream out(First(o, "--frames"), std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i < frames.size(); ++i) {
      const EvaluatedFrame& f = frames[i];
      char line[256];
      // Only numbers and a fixed word go through the buffer; the scan's name and the reason can be
      // of any length and are streamed around it, where they cannot be cut short.
      std::snprintf(line, sizeof line, "\t%s\t%.3f\t%.2f\t%.1f\t%d\t%d\t%.2f\t%.3f\t", f.positioned ? "positioned" : "not", f.positionError,
                    f.rotationErrorDegrees, f.times.total(), f.inliers, f.rivalInliers, f.planarAmbiguity, f.positionSigma);
      out << names[i] << line << f.reason << "\n";
    }
    // Checked once after the loop, since a stream that failed to open or write stays failed.
    if (!out) return Fail("eval", "cannot write " + First(o, "--frames"));
  }
  // One summary over the frames of all scans together, so the goals are judged on the whole and
  // not scan by scan.
  const Evaluation e = Summarise(frames);
  char title[512];
  std::string folders;
  for (const ScanIndex& scan : scans) folders += (folders.empty() ? "" : ", ") + scan.folder;
  // A long list of folders is cut to fit the title; the JSON is given the folders separately.
  std::snprintf(title, sizeof title, "pelorin-vps eval: %zu frames of %s on map %lld (%.1f MB)", e.frames, folders.c_str(),
                static_cast<long long>(mapId), megabytes);
  const std::string json = EvaluationJson(e, mapId, o.at("--scan"));
  std::printf("%s\n%s\n", EvaluationTable(e, title).c_str(), json.c_str());
  if (o.count("--json")) {
    std::ofstream out(First(o, "--json"), std::ios::binary | std::ios::trunc);
    if (!(out << json << "\n")) return Fail("eval", "cannot write " + First(o, "--json"));
  }
  // Comes after the results are printed and written, so a missed goal still leaves its figures
  // behind. Status 3 lets a script tell it from an evaluation that could not be run.
  for (const Goal& g : Goals(e)) {
    if (!g.met) return 3;
  }
  return 0;
}

// Begins indented and without a heading, as it is printed below another line. It repeats the exit
// statuses, the column order of --frames and the 0.25 m and 2 degree limits from RunEvaluation, so
// a change there has to be made here too.
const char* MapCommandsUsage() {
  return "       pelorin-vps build-map (--scan DIR | --floor BUNDLE) --map-id N --out FILE\n"
         "           the map of a floor from a scan (gray frames, depth, intrinsics, poses), or from\n"
         "           a grid scan rendered from the floor model of a floor bundle\n"
         "       pelorin-vps eval --map FILE --scan DIR [--scan DIR...] [--every N] [--json FILE] [--frames FILE]\n"
         "                        [--pictures DIR --floor BUNDLE]\n"
         "           localise every (N-th) frame of a scan the map was not built from and print the\n"
         "           shares within error bounds, wrong answers, errors and times against the goals\n"
         "           (exit 0 when all are met, 3 when one is not); --frames writes a line per frame:\n"
         "           scan, frame, outcome, position and rotation errors, milliseconds, inliers, a rival's\n"
         "           inliers, the second planar pose's error ratio, position sigma, reason; --pictures\n"
         "           writes each scan's first answer and every answer off by more than 0.25 m or 2\n"
         "           degrees beside its keyframe, rendered from the floor bundle, with the matches\n";
}

}  // namespace pel::vps_server
