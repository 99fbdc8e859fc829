#pragma once
// The load programs on Google Benchmark: each load they put on a server is a benchmark run once
// and timed on the wall clock, its figures its counters and its goal its label. The lines that set
// a figure beside its goal are kept and printed after the table, so that the table stays whole.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace pel::bench {

/// The value at `share` (0 to 1) of `values` in order; 0 when there are none.
inline double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

inline std::vector<std::string>& KeptLines() {
  static std::vector<std::string> lines;
  return lines;
}

/// Keeps a line (a printf format, without its newline) for after the table.
inline void SayAfterTable(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void SayAfterTable(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  char line[1024];
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  KeptLines().emplace_back(line);
}

/// Registers `measure(state)` as the benchmark `name`, run once and reported in milliseconds of
/// wall-clock time; `measure` is kept by the benchmark, so what it refers to must outlive the run.
template <class Measure>
benchmark::internal::Benchmark* RegisterLoad(const std::string& name, Measure measure) {
  return benchmark::RegisterBenchmark(name.c_str(),
                                      [measure = std::move(measure)](benchmark::State& state) {
                                        for (auto _ : state) measure(state);
                                      })
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

/// Runs the benchmarks that the command line selects, then prints the kept lines.
inline void RunLoads() {
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!KeptLines().empty()) std::printf("\n");
  for (const std::string& line : KeptLines()) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace pel::bench
