// A frame's session lookup in pelorin-vps's in-memory store, with few and with many sessions
// open: the cost must not grow with their number.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "servers/positioning/MemorySessionStore.h"

namespace {

using pel::vps_server::MemorySessionStore;
using pel::vps_server::SessionLimits;

void SessionUse(benchmark::State& state) {
  const size_t open = static_cast<size_t>(state.range(0));
  SessionLimits limits;
  limits.maxSessions = open;
  MemorySessionStore store(limits);
  std::vector<std::string> ids;
  for (size_t i = 0; i < open; ++i) ids.push_back(store.Open(120, "Android").value.id);
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.Use(ids[next]));
    next = (next + 7919) % ids.size();
  }
}
BENCHMARK(SessionUse)->Arg(1000)->Arg(80000)->Unit(benchmark::kMicrosecond);

}  // namespace
