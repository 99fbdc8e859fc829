// Placing a floor's content list from the cache, and frames of the loaded floor with its props
// asleep and with some awake.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/ResourceManager.h"
#include "core/GameMgr.h"
#include "core/GlobalDataTools.h"
#include "core/ModuleScenes.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "minigames/MiniGameController.h"
#include "props/AreaController.h"
#include "props/ModleMapMgr.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60;

/// The sample prop bundles, one per kind; only "MiniGame" has a behaviour in this build.
constexpr const char* kPropFiles[] = {"props/minigame.pelorin",    "props/diamond.pelorin",
                                      "props/treasure.pelorin",    "props/ticket_center.pelorin",
                                      "props/red_package.pelorin", "props/draw_line.pelorin"};

/// Never fetched: its bundle lies in the cache folder under the URL's cache name.
std::string PropUrl(const std::string& file) { return "http://127.0.0.1:17101/content/" + file; }

std::string ContentFile(const std::string& name) { return std::string(PELORIN_CONTENT_DIR) + "/" + name; }

SceneListItem Item(const std::string& type, int index, float x, float z) {
  SceneListItem item;
  SceneInfo& info = item.sceneInfo;
  info.sceneType = type;
  info.sceneDesc = type + " " + std::to_string(index);
  info.arSceneId = index;
  info.num = 1;
  info.positionX = x;
  info.positionZ = z;
  info.angleY = static_cast<float>(index % 360);
  info.sizeX = info.sizeY = info.sizeZ = 1;
  return item;
}

SceneListItem PropItem(const char* file, int index, float x, float z) {
  SceneListItem item = Item("props", index, x, z);
  PropsItem props;
  props.threeDList.push_back(ThreeDItem{"3d", PropUrl(file)});
  item.propsList.push_back(props);
  ResourceItem coupon;
  coupon.resourceType = "coupon";
  coupon.resourceId = std::to_string(1000 + index);
  item.resourceList.push_back(coupon);
  return item;
}

/// A world with the application controller and the sample floor as the map content root, its
/// navigation surface built, the prop bundles in the cache folder.
class LoadedFloor {
 public:
  LoadedFloor() {
    std::string pattern = (fs::temp_directory_path() / "pelorin-bench-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    ApplicationSettings settings;
    settings.dataPath = (dir_ / "data").string();
    settings.persistentDataPath = (dir_ / "persistent").string();
    settings.streamingAssetsPath = (dir_ / "streaming").string();
    for (const auto& p : {settings.dataPath, settings.persistentDataPath, settings.streamingAssetsPath}) {
      fs::create_directories(p);
    }
    world_ = std::make_unique<World>(settings);
    MiniGameController::Register();
    GameObject* holder = GameObject::Create("GameMgr");
    holder->SetActive(false);
    game_ = holder->AddComponent<GameMgr>();
    game_->navigationTargetTemplate = NavigationTargetTemplate();
    holder->SetActive(true);
    ResourceManager* resources = ResourceManager::Instance();
    for (const char* file : kPropFiles) fs::copy_file(ContentFile(file), resources->ModelCachePath(PropUrl(file)));
    ok_ = LoadFloor();
    Frame();
  }

  ~LoadedFloor() {
    world_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  bool ok() const { return ok_; }
  Transform& propsRoot() { return MapRoot().propsRoot->transform(); }

  /// Starts the scene loader over `items`: what the cache holds is placed before it first waits.
  RoutineHandle StartPlacing(std::vector<SceneListItem> items) {
    return game_->StartRoutine(game_->LoadSceneProp(std::move(items)));
  }

  /// Runs frames until `loading` ends; how many it took.
  int RunUntilEnd(const RoutineHandle& loading) {
    int frames = 0;
    for (; loading.IsRunning(); ++frames) Frame();
    return frames;
  }

  /// One frame. A location fix every second keeps the floor shown, as while the user is located;
  /// without fixes the floor hides after 30 s and its props sleep.
  void Frame() {
    const double now = world_->time().time();
    if (now - lastFix_ >= 1) {
      game_->MapLocateSucceed();
      lastFix_ = now;
    }
    world_->Tick(kFrame);
  }

  /// Removes what was placed, and the templates in memory, so the next list starts from the
  /// cache folder again.
  void Clear() {
    for (Transform* root : {&propsRoot(), &MapRoot().navigationTargetRoot->transform()}) {
      for (int i = 0; i < root->childCount(); ++i) GameObject::Destroy(root->GetChild(i)->gameObject());
    }
    GlobalDataTools& tools = GlobalDataTools::Instance();
    tools.propList.clear();
    tools.targetList.clear();
    tools.modleDic.clear();
    Frame();
  }

 private:
  /// What the floor loader does with a downloaded floor bundle, from the sample floor's file.
  bool LoadFloor() {
    auto bundle = AssetBundle::LoadFromFile(ContentFile("maps/SHA_F2.pelorin"));
    std::shared_ptr<GameObject> ground = bundle ? bundle->LoadAsset("Ground") : nullptr;
    if (!ground) return false;
    GameObject* root = GameObject::Instantiate(*ground, ground->transform().localPosition(), IdentityQuat());
    GlobalDataTools::Instance().modleMapMgr = Ref<GameObject>(root);
    root->AddComponent<ModleMapMgr>()->Init();
    bundle->Unload(false);
    return MapRoot().propsRoot && MapRoot().navigationTargetRoot;
  }

  ModleMapMgr& MapRoot() { return *GlobalDataTools::Instance().modleMapMgr->GetComponent<ModleMapMgr>(); }

  fs::path dir_;
  std::unique_ptr<World> world_;
  GameMgr* game_ = nullptr;
  bool ok_ = false;
  double lastFix_ = -1;
};

/// Every fifth item a destination, the others props of the six kinds, spread over the hall.
std::vector<SceneListItem> SyntheticSceneList(int count) {
  std::vector<SceneListItem> items;
  for (int i = 0; i < count; ++i) {
    float x = -19.0f + static_cast<float>(i % 39);
    float z = -11.0f + static_cast<float>(i / 39 % 23);
    items.push_back(i % 5 == 4 ? Item("target", i, x, z) : PropItem(kPropFiles[i % 6], i, x, z));
  }
  return items;
}

// The bundle files lie in the cache folder and modleDic starts empty, as on a later start of the
// app: each list reads each of its six model files once and places the rest from memory.
// "per_item" counts the frames until the loader ends (its last wait, with the whole list on the
// floor); "placing_us_per_item" only the placing, done before the loader first waits.
void PlaceSceneListFromCache(benchmark::State& state) {
  Debug::SetPrinter({});
  constexpr int kItems = 1000;
  LoadedFloor floor;
  if (!floor.ok()) {
    state.SkipWithError("the sample floor does not load");
    return;
  }
  std::chrono::duration<double, std::micro> placing{0};
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<SceneListItem> items = SyntheticSceneList(kItems);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    RoutineHandle loading = floor.StartPlacing(std::move(items));
    placing += std::chrono::steady_clock::now() - start;
    frames = floor.RunUntilEnd(loading);
    state.PauseTiming();
    if (floor.propsRoot().childCount() != kItems * 4 / 5) state.SkipWithError("not every prop was placed");
    floor.Clear();
    state.ResumeTiming();
  }
  const double placed = static_cast<double>(state.iterations()) * kItems;
  state.counters["frames"] = frames;
  state.counters["placing_us_per_item"] = placing.count() / placed;
  state.counters["per_item"] = benchmark::Counter(placed, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PlaceSceneListFromCache)->Unit(benchmark::kMillisecond);

constexpr int kFloorProps = 200;
constexpr int kCluster = 50;
/// Every volume of the cluster holds this point; no volume on the floor holds kAway.
const Vec3 kClusterCentre{-15, 0, 0};
const Vec3 kAway{10, 0, 0};

/// Mini-game props: a cluster of kCluster within 2.5 m of kClusterCentre, the rest along the
/// east corridor.
std::vector<SceneListItem> FloorProps() {
  std::vector<SceneListItem> items;
  for (int i = 0; i < kFloorProps; ++i) {
    float x = i < kCluster ? kClusterCentre.x - 2.25f + 0.5f * static_cast<float>(i % 10)
                           : 25.0f + static_cast<float>((i - kCluster) % 50);
    float z = i < kCluster ? kClusterCentre.z - 1.0f + 0.5f * static_cast<float>(i / 10)
                           : -2.0f + 2.0f * static_cast<float>((i - kCluster) / 50);
    items.push_back(PropItem(kPropFiles[0], i, x, z));
  }
  return items;
}

/// The user's proxy of the desktop test scene.
GameObject& UserProxy() {
  GameObject* player = GameObject::Create(kPlayerObjectName);
  player->SetTag(AreaController::kPlayerTag);
  player->AddComponent<Rigidbody>();
  player->AddComponent<SphereCollider>()->radius = 0.3f;
  return *player;
}

int AwakeProps(Transform& propsRoot) {
  int awake = 0;
  for (int i = 0; i < propsRoot.childCount(); ++i) {
    Transform* visible = propsRoot.GetChild(i)->GetChild(0);
    if (visible && visible->gameObject()->activeSelf()) ++awake;
  }
  return awake;
}

// The argument is the number of props awake: the proxy stands in the cluster's volumes or
// away from all.
void FrameOfLoadedFloor(benchmark::State& state) {
  Debug::SetPrinter({});
  const int wanted = static_cast<int>(state.range(0));
  LoadedFloor floor;
  if (!floor.ok()) {
    state.SkipWithError("the sample floor does not load");
    return;
  }
  floor.RunUntilEnd(floor.StartPlacing(FloorProps()));
  GameObject& proxy = UserProxy();
  proxy.transform().SetPosition(wanted > 0 ? kClusterCentre : kAway);
  for (int i = 0; i < 3; ++i) floor.Frame();
  const int awake = AwakeProps(floor.propsRoot());
  if (floor.propsRoot().childCount() != kFloorProps || awake != wanted) {
    state.SkipWithError("the props are not as wanted");
    return;
  }
  for (auto _ : state) floor.Frame();
  if (AwakeProps(floor.propsRoot()) != awake) state.SkipWithError("props woke or slept during the frames");
  state.counters["props"] = kFloorProps;
  state.counters["awake"] = awake;
}
BENCHMARK(FrameOfLoadedFloor)
    ->Arg(0)
    ->Arg(kCluster)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace pel

BENCHMARK_MAIN();
