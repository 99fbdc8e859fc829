#pragma once
// The benchmarks' goals are for a machine with two cores: a program that calls this runs on two
// of the processors it may use (a pair picked by its process id, so two benchmarks started at
// once on a shared machine seldom meet), and its figures mean the same on a larger machine.
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pel::bench {

inline void RunOnTwoCores() {
  // PELORIN_BENCH_ALL_CORES=1 leaves the program on every processor, to compare.
  if (const char* all = std::getenv("PELORIN_BENCH_ALL_CORES"); all && std::string(all) == "1") return;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
  }
  if (cpus.size() <= 2) return;
  const size_t pairs = cpus.size() / 2;
  const size_t first = static_cast<size_t>(getpid()) % pairs * 2;
  cpu_set_t two;
  CPU_ZERO(&two);
  CPU_SET(cpus[first], &two);
  CPU_SET(cpus[first + 1], &two);
  if (sched_setaffinity(0, sizeof two, &two) == 0) std::printf("running on processors %d and %d\n", cpus[first], cpus[first + 1]);
}

}  // namespace pel::bench
