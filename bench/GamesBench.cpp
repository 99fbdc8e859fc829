// One frame of each mini-game at full load, with the packed UI root around it: the rain with
// every packet of its interval falling, the puzzle with all pieces gliding, the knife disc
// turning with ten knives stuck in it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "apps/desktop/GameBots.h"
#include "core/GameMgr.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/ui/UILayoutAssets.h"
#include "minigames/ActivityMgr.h"
#include "minigames/Circle.h"
#include "minigames/KnifeGame.h"
#include "minigames/MiniGamePanels.h"
#include "minigames/MiniGamePlayer.h"
#include "minigames/MiniGameRedPackage.h"
#include "minigames/MiniGameRedPackageGenerator.h"
#include "minigames/PuzzleGame.h"
#include "minigames/PuzzleItem.h"
#include "minigames/RedPackageGame.h"
#include "ui/UIMgr.h"
#include "ui/UIPanelMgr.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60;

/// A world with the packed UI root and the three games registered; removed with its folders.
class GameWorld {
 public:
  GameWorld() : dir_(fs::temp_directory_path() / ("pelorin-games-bench-" + std::to_string(getpid()))) {
    ApplicationSettings settings;
    settings.persistentDataPath = (dir_ / "persistent").string();
    settings.dataPath = (dir_ / "data").string();
    fs::create_directories(settings.persistentDataPath);
    world_ = std::make_unique<World>(settings);
    Debug::SetPrinter({});
    Random::InitState(1);
    GameObject::Create("GameMgr")->AddComponent<GameMgr>();
    RegisterUILayoutAssets();
    auto bundle = AssetBundle::LoadFromFile(PELORIN_UI_BUNDLE);
    GameObject* root = GameObject::Instantiate(*bundle->LoadAsset("uimgr"));
    RegisterMiniGamePanels();
    UIPanelMgr::RegisterPanel("ActivityPanel", [](GameObject& child) -> UIPanelBase* { return child.AddComponent<ActivityMgr>(); });
    root->AddComponent<UIMgr>()->Init();
    root->transform().Find("Canvas/UI/UIPanelMgr/LoadSliderPanel")->gameObject()->SetActive(false);
    world_->Tick(kFrame);
  }
  ~GameWorld() {
    world_.reset();
    fs::remove_all(dir_);
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += kFrame) world_->Tick(kFrame);
  }
  World& world() { return *world_; }

 private:
  fs::path dir_;
  std::unique_ptr<World> world_;
};

void Open(MiniGameBase& game, float duration) {
  game.gameDuration = duration;
  game.Show(0, {});
  game.GameBegin();
}

void RainFrame(benchmark::State& state) {
  GameWorld w;
  RedPackageGame& rain = *RedPackageGame::Instance();
  // Nothing is caught: every packet falls its full 3.5 s.
  rain.m_MiniGamePlayer->GetComponent<BoxCollider2D>()->SetEnabled(false);
  Open(rain, 600);
  w.Run(3.6 + 4);
  int falling = 0;
  for (const auto& packet : rain.m_RedPackageGenerator->redPackageList) falling += packet && packet->gameObject()->activeSelf();
  for (auto _ : state) w.world().Tick(kFrame);
  state.counters["falling"] = falling;
}
BENCHMARK(RainFrame)->Unit(benchmark::kMicrosecond);

void PuzzleFrame(benchmark::State& state) {
  GameWorld w;
  PuzzleGame& puzzle = *PuzzleGame::Instance();
  Open(puzzle, 60);
  bool out = false;
  for (auto _ : state) {
    // Every piece starts a new glide each frame, so none ever settles.
    out = !out;
    for (const auto& item : puzzle.itemList) item->MoveTo(item->rect->anchoredPosition + Vec2{out ? 200.0f : -200.0f, 0});
    w.world().Tick(kFrame);
  }
}
BENCHMARK(PuzzleFrame)->Unit(benchmark::kMicrosecond);

void KnifeFrame(benchmark::State& state) {
  GameWorld w;
  KnifeGame& knife = *KnifeGame::Instance();
  Open(knife, 30);
  // One knife more than the ten stuck keeps the game going and the disc turning.
  knife.circle->totalKnife = 11;
  std::unique_ptr<desktop::GameBot> bot = desktop::MakeGameBot(KnifeGame::kGameName, true);
  for (int frame = 0; frame < 3600 && knife.circle->hitedKnife.size() < 10; ++frame) {
    w.world().Tick(kFrame);
    bot->Act(w.world());
  }
  for (auto _ : state) w.world().Tick(kFrame);
  state.counters["stuck"] = static_cast<double>(knife.circle->hitedKnife.size());
}
BENCHMARK(KnifeFrame)->Unit(benchmark::kMicrosecond);

void IdleFrame(benchmark::State& state) {
  GameWorld w;
  for (auto _ : state) w.world().Tick(kFrame);
}
BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pel

BENCHMARK_MAIN();
