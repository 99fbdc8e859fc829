// A whole desktop run with pictures (`pelorin-desktop --fast --until loaded --pictures DIR`, or
// with a scenario) as a separate program: its wall-clock time, its peak memory and how many
// pictures it wrote.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path ProgramDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

/// Runs pelorin-desktop with `args`; its peak resident memory (KiB), or -1 when it failed.
long RunDesktop(std::vector<std::string> args) {
  const std::string program = (ProgramDir() / "pelorin-desktop").string();
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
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
BENCHMARK(DesktopRunUntilLoaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void DesktopRunOfAScenario(benchmark::State& state) {
  const fs::path scenario = fs::path(PELORIN_SCENARIOS) / "activity-panel.json";
  Run(state, {"--scenario", scenario.string()});
}
BENCHMARK(DesktopRunOfAScenario)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
