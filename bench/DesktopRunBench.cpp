// A whole desktop run with pictures (`pelorin-desktop --fast --until loaded --pictures DIR`, or
// with a scenario) as a separate program: its wall-clock time, its peak memory and how many
// pictures it wrote. And each shipped held-out walk walked to its end with the default
// positioning, the visual localiser: when the phone was located and how far the content sat
// from the phone's true pose, from the run's report.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The link names the running binary, so pelorin-desktop is found beside it whatever the working
// directory is.
fs::path ProgramDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

/// Runs pelorin-desktop with `args`; its peak resident memory (KiB), or -1 when it failed.
long RunDesktop(std::vector<std::string> args) {
  const std::string program = (ProgramDir() / "pelorin-desktop").string();
  args.insert(args.begin(), program);
  // The pointers lead into the strings of `args`, which must not change from here until the spawn.
  // Taking `args` by value gives this function writable copies of its own, and the closing null
  // marks the end of the list.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  // Only standard output is silenced; error messages of the child still reach the terminal.
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  // posix_spawn returns an error number directly, so anything but 0 means failure.
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, so an earlier, larger run does not leak into the
  // figure. A child killed by a signal fails the WIFEXITED test and yields -1.
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void Run(benchmark::State& state, const std::vector<std::string>& extra) {
  const fs::path folder = fs::temp_directory_path() / "pelorin-bench-desktop-pictures";
  const fs::path runFolder = fs::temp_directory_path() / "pelorin-bench-desktop-run";
  long peak = 0;
  size_t pictures = 0;
  for (auto _ : state) {
    fs::remove_all(folder);
    fs::remove_all(runFolder);
    std::vector<std::string> args = {"--fast", "--port", "0", "--pictures", folder.string(), "--run-dir", runFolder.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const long rss = RunDesktop(args);
    if (rss < 0) return state.SkipWithError("pelorin-desktop failed (build it beside this program)");
    peak = std::max(peak, rss);
    pictures = static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
  fs::remove_all(folder);
  fs::remove_all(runFolder);
  state.counters["peak_rss_kib"] = static_cast<double>(peak);
  state.counters["pictures"] = static_cast<double>(pictures);
  state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
}

void DesktopRunUntilLoaded(benchmark::State& state) { Run(state, {"--until", "loaded"}); }
// The work happens in a child process, so this process's own CPU time would say almost nothing;
// real time is used instead. Three fixed iterations bound the length of the benchmark.
BENCHMARK(DesktopRunUntilLoaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void DesktopRunOfAScenario(benchmark::State& state) {
  const fs::path scenario = fs::path(PELORIN_SCENARIOS) / "activity-panel.json";
  Run(state, {"--scenario", scenario.string()});
}
BENCHMARK(DesktopRunOfAScenario)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// The held-out walks shipped for evaluation, in name order.
std::vector<fs::path> HeldOutWalks() {
  std::vector<fs::path> walks;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(PELORIN_SCENARIOS) / "walks")) {
    if (entry.path().filename().string().starts_with("heldout-")) walks.push_back(entry.path());
  }
  std::sort(walks.begin(), walks.end());
  return walks;
}

/// How long the walk lasts in seconds: the time (ms) on its last line, rounded up.
long WalkSeconds(const fs::path& walk) {
  std::ifstream in(walk);
  std::string line;
  std::string last;
  while (std::getline(in, line)) {
    if (!line.empty()) last = line;
  }
  long frame = 0;
  double milliseconds = 0;
  std::istringstream(last) >> frame >> milliseconds;
  return static_cast<long>(std::ceil(milliseconds / 1000));
}

void DesktopRunOfAHeldOutWalk(benchmark::State& state, const fs::path& walk) {
  const fs::path dir = fs::temp_directory_path() / "pelorin-bench-desktop-walk";
  nlohmann::json report;
  for (auto _ : state) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The floor is waited on until the walk is over; the wall-clock bound keeps a stuck run short.
    std::ofstream(dir / "wait.json") << "[{\"wait\": " << WalkSeconds(walk) << "}]\n";
    std::vector<std::string> args = {"--fast", "--port", "0", "--walk", walk.string(), "--scenario", (dir / "wait.json").string(),
                                     "--report", (dir / "report.json").string(), "--run-dir", (dir / "run").string(),
                                     "--seconds", "300"};
    // The noisy walk is the one held out with a worse sensor, as it was recorded for evaluation.
    if (walk.stem() == "heldout-noisy") args.insert(args.end(), {"--sensor-noise", "3", "--sensor-exposure", "20"});
    const bool ran = RunDesktop(args) >= 0;
    report = nlohmann::json::parse(std::ifstream(dir / "report.json"), nullptr, false);
    fs::remove_all(dir);
    if (!ran || report.is_discarded()) return state.SkipWithError("pelorin-desktop failed on the walk (build it beside this program)");
    const std::string localiser = report.value("localiser", "");
    if (localiser != "visual") {
      return state.SkipWithError(("the " + localiser + " localiser answered, not the visual one (it needs a renderer and " +
                                  "the sample floor's map in ../maps beside the program)").c_str());
    }
  }
  state.counters["located"] = report["located"].get<bool>() ? 1 : 0;
  state.counters["first_fix_s"] = report["firstFixSeconds"].get<double>();
  state.counters["median_error_m"] = report["positionErrorMedianMetres"].get<double>();
  state.counters["fixes"] = report["fixes"].get<double>();
  state.counters["not_positioned"] = report["notPositioned"].get<double>();
  state.SetLabel("goal located within 2 s, median <= 0.05 m");
}

[[maybe_unused]] const bool kHeldOutWalksRegistered = [] {
  for (const fs::path& walk : HeldOutWalks()) {
    const std::string name = "DesktopRunOfAHeldOutWalk/" + walk.stem().string().substr(std::string("heldout-").size());
    benchmark::RegisterBenchmark(name.c_str(), DesktopRunOfAHeldOutWalk, walk)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  }
  return true;
}();

}  // namespace
