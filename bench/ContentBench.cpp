// Loading the sample floor bundle from its cached file, and decoding a picture.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/bundle/SampleContent.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ImageConversion.h"

namespace {

// The static is initialised on the first call only, so both benchmarks share one set of files.
// They call this before their timing loops, which keeps the writing out of the results.
const std::string& SampleFolder() {
  static const std::string folder = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "pelorin-bench-content").string();
    pel::content::WriteSampleContent(dir, "");
    return dir;
  }();
  return folder;
}

void LoadFloorFromCache(benchmark::State& state) {
  std::string path = SampleFolder() + "/maps/SHA_F2.pelorin";
  for (auto _ : state) {
    // The bundle is loaded anew and released in each iteration. A null bundle leads to a null
    // `ground`, so both failures end in the same error.
    auto bundle = pel::AssetBundle::LoadFromFile(path);
    auto ground = bundle ? bundle->LoadAsset("Ground") : nullptr;
    if (!ground) state.SkipWithError("the floor does not load");
    benchmark::DoNotOptimize(ground);
  }
  rusage usage{};
  // This is the peak of the whole process so far, in KiB on Linux, not the memory of the loop
  // alone.
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_kib"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(LoadFloorFromCache)->Unit(benchmark::kMillisecond);

void DecodeSamplePicture(benchmark::State& state) {
  // Reading the file happens once, up front, so the loop times decoding only.
  std::ifstream in(SampleFolder() + "/pictures/cover_landscape.jpg", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string jpeg = bytes.str();
  for (auto _ : state) benchmark::DoNotOptimize(pel::DecodeImage(jpeg));
}
BENCHMARK(DecodeSamplePicture)->Unit(benchmark::kMillisecond);

}  // namespace
