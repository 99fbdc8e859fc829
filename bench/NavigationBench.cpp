// One frame of a navigation run on the sample floor: the route agent's query, the spline, the
// resampling and the ribbon rebuild, the guide's step and the user walking; with the heap
// allocations a frame makes once the run is under way.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

#include "core/GlobalDataTools.h"
#include "core/ModuleScenes.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Camera.h"
#include "navigation/PathMgr.h"
#include "props/ModleMapMgr.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace pel {
namespace {

namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 60;

/// The sample floor as the map content root with the AR scenes' player rig on it; the user
/// walks with a navigation-mesh agent, as the desktop runner's traveller does.
class NavigationRun {
 public:
  NavigationRun() {
    std::string pattern = (fs::temp_directory_path() / "pelorin-bench-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    ApplicationSettings settings;
    settings.dataPath = settings.persistentDataPath = settings.streamingAssetsPath = dir_.string();
    world_ = std::make_unique<World>(settings);
    auto bundle = AssetBundle::LoadFromFile(std::string(PELORIN_CONTENT_DIR) + "/maps/SHA_F2.pelorin");
    std::shared_ptr<GameObject> ground = bundle ? bundle->LoadAsset("Ground") : nullptr;
    if (!ground) return;
    GameObject* root = GameObject::Instantiate(*ground);
    bundle->Unload(false);
    GlobalDataTools::Instance().modleMapMgr = Ref<GameObject>(root);
    root->AddComponent<ModleMapMgr>()->Init();
    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    BuildPlayer(*camera);
    manager_ = PathMgr::Instance();
    walker_ = manager_->gameObject()->AddComponent<NavMeshAgent>();
    walker_->Warp({0, 0, -9});
    goal_ = GameObject::Create("Goal");
    goal_->transform().SetPosition({48, 0, 0});
    manager_->SetLinePathDestination(*goal_);
    walker_->speed = 1.2f;
    walker_->SetDestination({48, 0, 0});
    for (int i = 0; i < 60; ++i) world_->Tick(kFrame);
    ok_ = manager_->m_isMoving && walker_->hasPath();
  }
  ~NavigationRun() {
    world_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  bool ok() const { return ok_; }
  /// Back to the entrance once the user gets near the goal, so every frame is mid-run.
  void Frame() {
    if (glm::distance(walker_->transform().position(), goal_->transform().position()) < 8) {
      walker_->Warp({0, 0, -9});
      walker_->SetDestination({48, 0, 0});
    }
    world_->Tick(kFrame);
  }

 private:
  fs::path dir_;
  std::unique_ptr<World> world_;
  PathMgr* manager_ = nullptr;
  NavMeshAgent* walker_ = nullptr;
  GameObject* goal_ = nullptr;
  bool ok_ = false;
};

void NavigationRunFrame(benchmark::State& state) {
  Debug::SetPrinter([](LogType, const std::string&) {});
  NavigationRun run;
  if (!run.ok()) {
    state.SkipWithError("the navigation run did not start on the sample floor");
    return;
  }
  long frames = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    run.Frame();
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(frames > 0 ? frames : 1);
}
BENCHMARK(NavigationRunFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pel

BENCHMARK_MAIN();
