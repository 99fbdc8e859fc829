#pragma once
// Times our code and a reference doing the same work alternately in every iteration, so both
// see the same machine load; the iteration time is ours, `ratio` is ours over the reference.
#include <benchmark/benchmark.h>

#include <chrono>

namespace pel::bench {

template <class Ours, class Reference>
void CompareTimes(benchmark::State& state, Ours&& ours, Reference&& reference) {
  using Clock = std::chrono::steady_clock;
  double oursTotal = 0;
  double referenceTotal = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    ours();
    auto middle = Clock::now();
    reference();
    auto end = Clock::now();
    double oursSeconds = std::chrono::duration<double>(middle - start).count();
    oursTotal += oursSeconds;
    referenceTotal += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(oursSeconds);
  }
  if (state.iterations() == 0 || referenceTotal <= 0) return;
  state.counters["reference_us"] = referenceTotal / static_cast<double>(state.iterations()) * 1e6;
  state.counters["ratio"] = oursTotal / referenceTotal;
}

}  // namespace pel::bench
