#pragma once
// The benchmarks' goals are for a machine with two cores: a program that calls this runs on two
// of the processors it may use (a pair picked by its process id, so two benchmarks started at
// once on a shared machine seldom meet), and its figures mean the same on a larger machine.
// A goal stated for many cores is measured after RunOnAllCores, and back on two afterwards.
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace pel::bench {

/// The processors this program might use when it first asked.
inline const std::vector<int>& AllowedProcessors() {
  static const std::vector<int> cpus = [] {
    std::vector<int> found;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return found;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) found.push_back(cpu);
    }
    return found;
  }();
  return cpus;
}

/// Moves every thread of this program onto `cpus`; threads made later inherit their maker's.
inline bool RunOn(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : cpus) CPU_SET(cpu, &set);
  bool moved = true;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    const pid_t thread = static_cast<pid_t>(std::atoi(task.path().filename().c_str()));
    moved = sched_setaffinity(thread, sizeof set, &set) == 0 && moved;
  }
  return moved && !error;
}

inline void RunOnTwoCores() {
  // PELORIN_BENCH_ALL_CORES=1 leaves the program on every processor, to compare.
  if (const char* all = std::getenv("PELORIN_BENCH_ALL_CORES"); all && std::string(all) == "1") return;
  const std::vector<int>& cpus = AllowedProcessors();
  if (cpus.size() <= 2) return;
  const size_t pairs = cpus.size() / 2;
  const size_t first = static_cast<size_t>(getpid()) % pairs * 2;
  if (RunOn({cpus[first], cpus[first + 1]})) {
    std::printf("running on processors %d and %d\n", cpus[first], cpus[first + 1]);
  }
}

/// Moves the program back onto every processor it might use; returns their count.
inline int RunOnAllCores() {
  RunOn(AllowedProcessors());
  return static_cast<int>(AllowedProcessors().size());
}

}  // namespace pel::bench
