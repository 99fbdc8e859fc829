/*
 * Runs the mini-games inside the packed UI, against one backend process per suite and a fresh
 * world for each test. Set-up builds the application controller first, then the UI root, then
 * registers the panels and initialises them. Time moves only when a test asks for it: Run steps
 * the frame clock without waiting, while RunUntil also sleeps so that the backend has real time to
 * answer.
 */
#include "tests/minigames/GameFixture.h"

#include <thread>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/ui/UILayoutAssets.h"
#include "minigames/ActivityMgr.h"
#include "minigames/MiniGamePanels.h"
#include "tests/support/TestWorld.h"
#include "ui/UIPanelMgr.h"

namespace pel::test {

void GameFixture::SetUpTestSuite() {
  suiteDir_ = MakeTempDir("pelorin-games");
  backend_ = new BackendProcess(suiteDir_, (suiteDir_ / "content").string());
}

void GameFixture::TearDownTestSuite() {
  delete backend_;
  backend_ = nullptr;
  std::filesystem::remove_all(suiteDir_);
}

void GameFixture::SetUp() {
  ASSERT_FALSE(backend_->base().empty()) << "the backend did not start";
  dir_ = MakeTempDir("pelorin-game");
  world_ = std::make_unique<World>(TempSettings(dir_));
  // A fixed seed makes the games' random choices repeat from run to run.
  Random::InitState(7);
  listener_ = Debug::AddListener([this](const std::string& m, const std::string&, LogType) { log_.push_back(m); });
  game_ = GameObject::Create("GameMgr")->AddComponent<GameMgr>();
  game_->apiUrl = backend_->base();
  // The backend is shared by the suite, so each test signs in as a user named after itself and
  // does not meet the coupons granted to another.
  game_->header.uid = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  RegisterUILayoutAssets();
  std::shared_ptr<AssetBundle> bundle = AssetBundle::LoadFromFile(PELORIN_UI_BUNDLE);
  ASSERT_TRUE(bundle) << PELORIN_UI_BUNDLE;
  std::shared_ptr<GameObject> prefab = bundle->LoadAsset("uimgr");
  ASSERT_TRUE(prefab);
  root_ = GameObject::Instantiate(*prefab);
  BeforeInit(*root_);
  // Factories have to be registered before Init, which sets up the panels from them.
  RegisterMiniGamePanels();
  UIPanelMgr::RegisterPanel("ActivityPanel", [](GameObject& child) -> UIPanelBase* { return child.AddComponent<ActivityMgr>(); });
  ui_ = root_->AddComponent<UIMgr>();
  ui_->Init();
  // The loading screen covers everything until it completes.
  At("LoadSliderPanel").SetActive(false);
  world_->Tick(kFrame);
}

void GameFixture::TearDown() {
  UIPanelMgr::RegisterPanel("ActivityPanel", {});
  // The listener writes to this fixture's log, so it is removed before the world is torn down. The
  // directory goes last, as the world's settings point into it.
  Debug::RemoveListener(listener_);
  world_.reset();
  std::filesystem::remove_all(dir_);
}

void GameFixture::Open(MiniGameBase& game, std::vector<int> coupons, int sceneId, float duration) {
  game.couponIdList = std::move(coupons);
  game.sceneId = sceneId;
  game.gameDuration = duration;
  game.Show(0, {});
}

void GameFixture::Run(double seconds, const std::function<void()>& each) {
  // Stopping half a frame early keeps rounding from adding or dropping a frame: for 0.12 s the
  // loop ends at 0.11 and runs exactly six frames.
  const double end = Now() + seconds - kFrame / 2;
  while (Now() < end) {
    world_->Tick(kFrame);
    if (each) each();
  }
}

bool GameFixture::RunUntil(const std::function<bool()>& done, const std::function<void()>& each) {
  // Each pass moves the frame clock 20 ms but sleeps only 10 ms, so game timers run up to twice as
  // fast as real time here. The condition is tested once more after the loop, so the last frame
  // counts too.
  for (int i = 0; i < 500 && !done(); ++i) {
    world_->Tick(kFrame);
    if (each) each();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

GameObject& GameFixture::At(const std::string& path) const {
  Transform* found = root_->transform().Find("Canvas/UI/UIPanelMgr/" + path);
  if (!found) ADD_FAILURE() << "no " << path;
  // A missing path fails the test but still returns a valid object, so the caller can go on
  // without a null reference.
  return found ? *found->gameObject() : *root_;
}

int GameFixture::Logged(const std::string& prefix) const {
  int count = 0;
  for (const std::string& line : log_) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}

}  // namespace pel::test
