// The module at a real terminal's size: the sample floor's content list copied over the floor
// 1, 10 and 100 times (16, 160 and 1,600 items), placed from the cache, then a navigation run
// across the hall with the props the user passes awake. Each size reports its longest frame
// while placing, the run's frame median and 99th percentile, and the trigger step's part of a
// frame (timed on its own right after each frame, on the same floor and bodies); the end of the
// output compares 1,600 items with the goals and gives the growth between the sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/TwoCores.h"
#include "content/ResourceManager.h"
#include "core/GameMgr.h"
#include "core/GlobalDataTools.h"
#include "core/ModuleScenes.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/json/JsonRecord.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "minigames/MiniGameController.h"
#include "navigation/PathMgr.h"
#include "props/ModleMapMgr.h"

namespace pel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60;
constexpr int kRunFrames = 1200;
/// The floor's 60 x 60 m square from its south-west corner, over which the copies are spread.
constexpr float kFloorSide = 60, kFloorLow = -12;
/// Never fetched: the bundles lie in the cache folder under these URLs' cache names.
const std::string kServer = "http://127.0.0.1:17101";

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

std::string ContentFile(const std::string& path) { return std::string(PELORIN_CONTENT_DIR) + path.substr(8); }

/// The sample floor's list as the backend serves it. Its video and GIF screens are fixed objects
/// of the floor model, which cannot be copied: their places hold copies of the picture board.
std::vector<SceneListItem> SampleList() {
  std::ifstream in(std::string(PELORIN_SAMPLE_SEED) + "/SHA/F2/scenes.json");
  std::stringstream text;
  text << in.rdbuf();
  std::optional<SceneListByModel> list = FromJson<SceneListByModel>(text.str());
  std::vector<SceneListItem> items = list ? list->sceneList : std::vector<SceneListItem>{};
  const auto board = std::find_if(items.begin(), items.end(), [](const SceneListItem& i) { return i.sceneInfo.adType == "pic"; });
  for (SceneListItem& item : items) {
    const std::string& ad = item.sceneInfo.adType;
    if ((ad == "video" || ad == "gif") && board != items.end()) {
      SceneInfo fixed = item.sceneInfo;
      item = *board;
      item.sceneInfo.arSceneId = fixed.arSceneId;
      item.sceneInfo.positionX = fixed.positionX, item.sceneInfo.positionZ = fixed.positionZ;
    }
  }
  for (SceneListItem& item : items) {
    item.sceneInfo.picture = item.sceneInfo.coverPic = "";
    for (PropsItem& props : item.propsList) {
      for (ThreeDItem& model : props.threeDList) model.resourceUrl = kServer + model.resourceUrl;
    }
  }
  return items;
}

/// `copies` copies of the sample list, each shrunk into one cell of a square grid over the floor
/// and with ids of its own (the module places an id listed twice once).
std::vector<SceneListItem> Copies(const std::vector<SceneListItem>& sample, int copies) {
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(copies))));
  const float cell = kFloorSide / static_cast<float>(columns);
  std::vector<SceneListItem> items;
  for (int k = 0; k < copies; ++k) {
    for (SceneListItem item : sample) {
      SceneInfo& info = item.sceneInfo;
      info.arSceneId += k * 100000;
      info.positionX = kFloorLow + cell * static_cast<float>(k % columns) + (info.positionX - kFloorLow) / static_cast<float>(columns);
      info.positionZ = kFloorLow + cell * static_cast<float>(k / columns) + (info.positionZ - kFloorLow) / static_cast<float>(columns);
      items.push_back(std::move(item));
    }
  }
  return items;
}

/// The desktop test scene's pieces that a navigation run uses, on the sample floor, with the
/// content bundles in the cache folder.
class ScaledFloor {
 public:
  explicit ScaledFloor(const std::vector<SceneListItem>& items) {
    std::string pattern = (fs::temp_directory_path() / "pelorin-bench-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    ApplicationSettings settings;
    settings.dataPath = settings.persistentDataPath = settings.streamingAssetsPath = dir_.string();
    world_ = std::make_unique<World>(settings);
    MiniGameController::Register();
    GameObject* holder = GameObject::Create("GameMgr");
    holder->SetActive(false);
    game_ = holder->AddComponent<GameMgr>();
    game_->navigationTargetTemplate = NavigationTargetTemplate();
    holder->SetActive(true);
    ResourceManager* resources = ResourceManager::Instance();
    for (const SceneListItem& item : items) {
      for (const PropsItem& props : item.propsList) {
        for (const ThreeDItem& model : props.threeDList) {
          const std::string cached = resources->ModelCachePath(model.resourceUrl);
          std::error_code ignored;
          if (!fs::exists(cached)) fs::copy_file(ContentFile(model.resourceUrl.substr(kServer.size())), cached, ignored);
        }
      }
    }
    ok_ = LoadFloor();
    camera_ = GameObject::Create("Main Camera");
    camera_->SetTag("MainCamera");
    camera_->AddComponent<Camera>();
    BuildPlayer(*camera_);
    // The traveller walks the floor and carries the phone, whose camera the user's proxy follows.
    walker_ = GameObject::Create("Traveller")->AddComponent<NavMeshAgent>();
    walker_->speed = 1.2f;
    walker_->Warp(kStart);
  }
  ~ScaledFloor() {
    world_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  bool ok() const { return ok_; }

  RoutineHandle StartPlacing(std::vector<SceneListItem> items) {
    return game_->StartRoutine(game_->LoadSceneProp(std::move(items)));
  }

  /// One frame, with a location fix every second as while the user is located; its time.
  double Frame() {
    const double now = world_->time().time();
    if (now - lastFix_ >= 1) {
      game_->MapLocateSucceed();
      lastFix_ = now;
    }
    camera_->transform().SetPosition(walker_->transform().position() + Vec3(0, 1.5f, 0));
    auto start = Clock::now();
    world_->Tick(kFrame);
    return Micros(Clock::now() - start);
  }

  /// The trigger step alone, on the floor as the frame left it.
  double PhysicsStep() {
    auto start = Clock::now();
    world_->physics().Step();
    return Micros(Clock::now() - start);
  }

  /// A navigation run to a destination across the hall, the user walking it.
  bool StartRun() {
    GameObject* goal = GameObject::Create("Goal");
    goal->transform().SetPosition(kGoal);
    PathMgr::Instance()->SetLinePathDestination(*goal);
    walker_->SetDestination(kGoal);
    for (int i = 0; i < 60; ++i) Frame();
    return PathMgr::Instance()->m_isMoving && walker_->hasPath();
  }

  /// Back to the entrance near the destination, so every frame is mid-run.
  void KeepWalking() {
    if (glm::distance(walker_->transform().position(), kGoal) < 6) {
      walker_->Warp(kStart);
      walker_->SetDestination(kGoal);
    }
  }

  int Placed() const {
    const GlobalDataTools& tools = GlobalDataTools::Instance();
    return static_cast<int>(tools.propList.size() + tools.targetList.size() + tools.advertiseList.size());
  }

  int Awake() const {
    int awake = 0;
    for (const ItemData& item : GlobalDataTools::Instance().propList) {
      GameObject* root = item.targetObj.Get();
      Transform* visible = root ? root->transform().GetChild(0) : nullptr;
      if (visible && visible->gameObject()->activeSelf()) ++awake;
    }
    return awake;
  }

 private:
  static constexpr Vec3 kStart{0, 0, -9};
  static constexpr Vec3 kGoal{12, 0, 30};

  bool LoadFloor() {
    auto bundle = AssetBundle::LoadFromFile(std::string(PELORIN_CONTENT_DIR) + "/maps/SHA_F2.pelorin");
    std::shared_ptr<GameObject> ground = bundle ? bundle->LoadAsset("Ground") : nullptr;
    if (!ground) return false;
    GameObject* root = GameObject::Instantiate(*ground, ground->transform().localPosition(), IdentityQuat());
    GlobalDataTools::Instance().modleMapMgr = Ref<GameObject>(root);
    root->AddComponent<ModleMapMgr>()->Init();
    bundle->Unload(false);
    return true;
  }

  fs::path dir_;
  std::unique_ptr<World> world_;
  GameMgr* game_ = nullptr;
  GameObject* camera_ = nullptr;
  NavMeshAgent* walker_ = nullptr;
  bool ok_ = false;
  double lastFix_ = -1;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

struct SizeFigures {
  double longestPlacingMs = 0, frameMedianUs = 0, frameP99Us = 0, physicsMedianUs = 0, awake = 0;
};
std::map<int, SizeFigures> g_figures;

void ContentScale(benchmark::State& state) {
  Debug::SetPrinter([](LogType, const std::string&) {});
  const int copies = static_cast<int>(state.range(0));
  const std::vector<SceneListItem> sample = SampleList();
  if (sample.size() != 16) return state.SkipWithError("the sample floor's list does not read");
  const std::vector<SceneListItem> items = Copies(sample, copies);
  SizeFigures figures;
  for (auto _ : state) {
    ScaledFloor floor(items);
    if (!floor.ok()) return state.SkipWithError("the sample floor does not load");
    // The list arrives at the end of a frame (an answer drained from the main-thread queue), and
    // the loader runs at once up to its first wait: that part counts to the frame it came in.
    double longest = floor.Frame();
    auto start = Clock::now();
    RoutineHandle placing = floor.StartPlacing(items);
    longest += Micros(Clock::now() - start);
    while (placing.IsRunning()) longest = std::max(longest, floor.Frame());
    // Guide figures are the one kind that no content list names.
    const auto listed = std::count_if(items.begin(), items.end(), [](const SceneListItem& i) { return i.sceneInfo.adType != "audio"; });
    if (floor.Placed() != listed) return state.SkipWithError("not every item was placed");
    if (!floor.StartRun()) return state.SkipWithError("the navigation run did not start");
    std::vector<double> frames, physics;
    double awake = 0;
    for (int i = 0; i < kRunFrames; ++i) {
      floor.KeepWalking();
      const double frame = floor.Frame();
      const double step = floor.PhysicsStep();
      frames.push_back(frame);
      physics.push_back(step);
      awake += floor.Awake();
    }
    figures = {longest / 1000, Percentile(frames, 0.5), Percentile(frames, 0.99), Percentile(physics, 0.5),
               awake / kRunFrames};
  }
  g_figures[copies * 16] = figures;
  state.counters["items"] = copies * 16;
  state.counters["longest_placing_ms"] = figures.longestPlacingMs;
  state.counters["frame_median_us"] = figures.frameMedianUs;
  state.counters["frame_p99_us"] = figures.frameP99Us;
  state.counters["physics_us"] = figures.physicsMedianUs;
  state.counters["props_awake"] = figures.awake;
}
BENCHMARK(ContentScale)->ArgName("copies")->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

/// How the figure grows with the items from `small` to `large`: 1 is linear.
double Slope(double small, double large, int smallItems, int largeItems) {
  return std::log(large / small) / std::log(static_cast<double>(largeItems) / smallItems);
}

void PrintGoals() {
  if (!g_figures.count(16) || !g_figures.count(160) || !g_figures.count(1600)) return;
  const SizeFigures &s = g_figures[16], &m = g_figures[160], &l = g_figures[1600];
  std::printf("\ncontent scale, 1,600 items:\n");
  std::printf("  navigation frame median %.0f us (goal <= 300), p99 %.0f us\n", l.frameMedianUs, l.frameP99Us);
  std::printf("  trigger step %.0f us (goal <= 100), %.0f %% of the frame\n", l.physicsMedianUs,
              100 * l.physicsMedianUs / l.frameMedianUs);
  std::printf("  growth of the frame from 160 to 1,600 items: n^%.2f (goal about linear, <= 1.1); from 16: n^%.2f\n",
              Slope(m.frameMedianUs, l.frameMedianUs, 160, 1600), Slope(s.frameMedianUs, l.frameMedianUs, 16, 1600));
  std::printf("  growth of the trigger step from 160 to 1,600 items: n^%.2f (goal about linear, <= 1.1)\n",
              Slope(m.physicsMedianUs, l.physicsMedianUs, 160, 1600));
  std::printf("  longest frame while placing %.1f ms (goal <= 8)\n", l.longestPlacingMs);
}

}  // namespace
}  // namespace pel

int main(int argc, char** argv) {
  pel::bench::RunOnTwoCores();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  pel::PrintGoals();
  return 0;
}
