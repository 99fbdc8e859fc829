// The AR view at 1280 x 720 on the sample floor with every sample prop and advert placed, gray
// camera frames of the simulated phone, and the pictures of a run (an event picture and the
// floor plan) with the program's peak memory. Counters report the renderer and the core count.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "apps/bundle/SampleContent.h"
#include "bench/CompareTimes.h"
#include "bench/TwoCores.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/FloorPlan.h"
#include "engine/render/PictureLog.h"
#include "engine/render/Renderer.h"

namespace {

namespace fs = std::filesystem;

struct Scene {
  std::unique_ptr<pel::World> world;
  std::unique_ptr<pel::Renderer> renderer;
  pel::GameObject* floor = nullptr;
  std::vector<std::shared_ptr<pel::AssetBundle>> bundles;
  std::string folder;
};

std::shared_ptr<pel::GameObject> Model(Scene& s, const std::string& file, const std::string& asset) {
  auto bundle = pel::AssetBundle::LoadFromFile(s.folder + "/" + file);
  if (!bundle) return nullptr;
  s.bundles.push_back(bundle);
  return bundle->LoadAsset(asset);
}

/// The sample floor with its content, a main camera at eye height in the hall; null renderer
/// when this machine has no GPU context.
Scene& SampleScene() {
  static Scene scene = [] {
    Scene s;
    s.folder = (fs::temp_directory_path() / "pelorin-bench-render").string();
    pel::content::WriteSampleContent(s.folder, "");
    s.world = std::make_unique<pel::World>();
    s.world->input().SetScreenSize(1280, 720);
    s.renderer = pel::Renderer::Create();
    if (auto ground = Model(s, "maps/SHA_F2.pelorin", "Ground")) s.floor = pel::GameObject::Instantiate(*ground);
    struct Placed {
      const char* file;
      const char* asset;
    };
    const Placed props[] = {{"props/diamond.pelorin", "Diamond"},         {"props/treasure.pelorin", "Chest"},
                            {"props/ticket_center.pelorin", "TicketStand"}, {"props/red_package.pelorin", "RedPackage"},
                            {"props/minigame.pelorin", "GameBooth"},       {"props/draw_line.pelorin", "DrawZone"},
                            {"adverts/board.pelorin", "AdvertBoard"},      {"adverts/guide.pelorin", "GuideFigure"}};
    float x = -14;
    for (const Placed& p : props) {
      if (auto model = Model(s, p.file, p.asset)) pel::GameObject::Instantiate(*model, pel::Vec3(x, 0, 4), pel::Quat(1, 0, 0, 0));
      x += 4;
    }
    pel::GameObject* camera = pel::GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->transform().SetPosition({0, 1.5f, -8});
    camera->AddComponent<pel::Camera>();
    // The first frame uploads every mesh and picture; the benchmarks measure the frames after it.
    if (s.renderer) s.renderer->DrawScreen();
    return s;
  }();
  return scene;
}

void Describe(benchmark::State& state, Scene& s) {
  state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
  state.SetLabel(s.renderer->rendererName());
}

void ArViewFrame(benchmark::State& state) {
  Scene& s = SampleScene();
  if (!s.renderer || !s.floor) return state.SkipWithError("no GPU context or no sample floor");
  for (auto _ : state) s.renderer->DrawScreen();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  Describe(state, s);
}
BENCHMARK(ArViewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// "ratio": the gray frame against drawing the same view in colour and reading it back (goal <= 2).
void GrayCameraFrame(benchmark::State& state) {
  Scene& s = SampleScene();
  if (!s.renderer || !s.floor) return state.SkipWithError("no GPU context or no sample floor");
  pel::CameraIntrinsics k;  // 1280 x 720
  pel::CameraPose pose{{0, 1.5f, -8}, pel::Euler({10, 0, 0})};
  pel::ViewOptions colour;
  colour.background = false;
  colour.only = s.floor;
  pel::bench::CompareTimes(
      state,
      [&] {
        pose.position.x += 0.01f;
        benchmark::DoNotOptimize(s.renderer->RenderGrayFrame(pose, k, {}, s.floor));
      },
      [&] { benchmark::DoNotOptimize(s.renderer->RenderView(pose, k, colour)); });
  Describe(state, s);
}
BENCHMARK(GrayCameraFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

void PicturesOfARun(benchmark::State& state) {
  Scene& s = SampleScene();
  if (!s.renderer || !s.floor) return state.SkipWithError("no GPU context or no sample floor");
  pel::PictureLog log(s.folder + "/pictures");
  pel::FloorPlan plan;
  plan.title = "SHA F2";
  plan.paths.push_back({{{-10, 0, -8}, {0, 0, -8}, {0, 0, 20}}});
  for (auto _ : state) {
    s.renderer->DrawScreen();
    log.Add("loaded", *s.renderer->ReadScreen());
    log.AddNamed("map.png", *pel::DrawFloorPlan(*s.renderer, *s.floor, plan));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_kib"] = static_cast<double>(usage.ru_maxrss);
  Describe(state, s);
}
BENCHMARK(PicturesOfARun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  pel::bench::RunOnTwoCores();
  // The software renderer draws on as many threads as it is told: as many as the two cores.
  setenv("LP_NUM_THREADS", "2", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
