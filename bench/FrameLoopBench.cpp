// Cost of the frame loop itself: one frame with many live components, each with an Update.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace {

class Spinner : public pel::Behaviour<Spinner> {
 public:
  void Update() override { angle += 1.0f; }
  float angle = 0;
};

void BM_FrameWithUpdatingComponents(benchmark::State& state) {
  pel::ApplicationSettings settings;
  settings.persistentDataPath = (std::filesystem::temp_directory_path() / "pelorin-bench").string();
  pel::World world(settings);
  const auto count = state.range(0);
  for (int64_t i = 0; i < count; ++i) pel::GameObject::Create("Spinner")->AddComponent<Spinner>();
  world.Tick(1.0 / 60);
  for (auto _ : state) world.Tick(1.0 / 60);
  // Shown as time per component per frame.
  state.counters["per_component"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(count),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithUpdatingComponents)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
