/*
 * Exercises whole navigation runs on the sample floor. A test places the player, hands the path
 * manager a target, advances simulated time past the entrance and then reads the moving flag, the
 * guide, the agent and the drawn path. Other tests drive the guide alone through the goal point it
 * shares with the manager, or end a run from panels, the signal and games. The panel hooks are
 * static, so the fixture clears them after each test.
 */
#include <gtest/gtest.h>

#include "core/ModuleScenes.h"
#include "engine/core/Handheld.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Camera.h"
#include "navigation/DuckController.h"
#include "navigation/NavigationPath.h"
#include "navigation/PathMgr.h"
#include "minigames/ActivityMgr.h"
#include "minigames/MiniGameController.h"
#include "navigation/PlayerAgentController.h"
#include "tests/support/ModuleTest.h"
#include "ui/UIPanelBase.h"

namespace pel::test {
namespace {

// A run counts as moving only once these three steps have passed. Tests that need a moving run
// therefore wait this long plus a small margin, such as 0.05 s.
constexpr double kEntrance = 3 * PathMgr::kEntranceStepSeconds;

/// The sample floor with the player rig of the AR scenes, in desktop test mode (the test moves
/// the phone's camera and the player follows it), and the navigation's stop registered with the
/// panels.
class PathMgrTest : public ModuleTest {
 protected:
  // The base class goes first because it provides `game_`. The manager can be fetched only after
  // the player is built, since it sits on the player object and leads to the guide. The last frame
  // lets the new objects tick once before the test body starts.
  void SetUp() override {
    ModuleTest::SetUp();
    game_->runAtWindow = true;
    PathMgr::Register();
    camera_ = GameObject::Create("Main Camera");
    camera_->SetTag("MainCamera");
    camera_->AddComponent<Camera>();
    BuildPlayer(*camera_);
    manager_ = PathMgr::Instance();
    ASSERT_TRUE(manager_);
    player_ = manager_->gameObject();
    guide_ = manager_->duckObject.Get();
    duck_ = guide_->GetComponent<DuckController>();
    Run(1, kFrame);
  }
  // These hooks are static and would outlive the world, so they are emptied before the base class
  // takes it down.
  void TearDown() override {
    UIPanelBase::stopNavigation = nullptr;
    UIPanelBase::beginNavigation = nullptr;
    ModuleTest::TearDown();
  }
  GameObject& Target(Vec3 at) {
    GameObject* target = GameObject::Create("Goal");
    target->transform().SetPosition(at);
    return *target;
  }
  /// The phone moves to `at` and the player with it, as the next frame would put it.
  void PutPlayer(Vec3 at) {
    // The camera has to move first, because the player takes its place from it.
    camera_->transform().SetPosition(at);
    player_->GetComponent<PlayerAgentController>()->SetPlayerPos();
  }
  NavMeshAgent& agent() { return *manager_->m_Agent; }

  // The world owns all of these objects; the fixture only borrows them. `player_` is the object
  // that carries the manager.
  PathMgr* manager_ = nullptr;
  GameObject* camera_ = nullptr;
  GameObject* player_ = nullptr;
  GameObject* guide_ = nullptr;
  DuckController* duck_ = nullptr;
};

// The arrival distance includes its limit: 5.01 m leaves the run going for two frames, while
// exactly 5 m ends it in one.
TEST_F(PathMgrTest, ArrivesAtFiveMetresAndNotAtFiveOhOne) {
  PutPlayer({0, 0, -9});
  manager_->SetLinePathDestination(Target({0, 0, 20}));
  RunFor(kEntrance + 0.05);
  ASSERT_TRUE(manager_->m_isMoving);
  ASSERT_TRUE(manager_->destinationAccepted());
  // Offsets are taken from the point the agent really holds, not from the target's own position,
  // so that one centimetre decides the result.
  const Vec3 goal = agent().destination();
  PutPlayer(goal + Vec3(5.01f, 0, 0));
  Run(2, kFrame);
  EXPECT_TRUE(manager_->m_isMoving);
  EXPECT_EQ(Handheld::vibrationCount(), 0);
  PutPlayer(goal + Vec3(5, 0, 0));
  Run(1, kFrame);
  EXPECT_FALSE(manager_->m_isMoving);
  EXPECT_EQ(Handheld::vibrationCount(), 1);
  EXPECT_FALSE(guide_->activeSelf());
  EXPECT_FALSE(manager_->navigationPath->gameObject()->activeSelf());
  EXPECT_FALSE(agent().enabled());
}

// A target far off the floor is refused, yet the run still enters the moving state. Being refused
// must not be mistaken for having arrived, so there is no vibration.
TEST_F(PathMgrTest, RefusedDestinationNeverArrives) {
  PutPlayer({0, 0, 2});
  manager_->SetLinePathDestination(Target({300, 0, 300}));
  RunFor(kEntrance + 0.2);
  EXPECT_FALSE(manager_->destinationAccepted());
  EXPECT_TRUE(manager_->m_isMoving);
  EXPECT_EQ(Handheld::vibrationCount(), 0);
  EXPECT_EQ(duck_->m_duckState, DuckState::disable) << "no route was drawn, so the guide has no goal";
}

// The stop comes through the panels' hook 0.2 s in, while the entrance is still playing. The run
// must go on to its moving state as if nothing had been asked.
TEST_F(PathMgrTest, StopDuringTheEntranceIsIgnored) {
  PutPlayer({0, 0, -9});
  manager_->SetLinePathDestination(Target({0, 0, 20}));
  RunFor(0.2);
  UIPanelBase::stopNavigation();
  RunFor(kEntrance);
  EXPECT_TRUE(manager_->m_isMoving);
  EXPECT_TRUE(guide_->activeSelf());
  EXPECT_NE(duck_->m_duckState, DuckState::disable);
}

// Guards against a leftover entrance from the first run completing the second one.
TEST_F(PathMgrTest, RunStoppedAndStartedWithinTheEntranceFinishesOnce) {
  PutPlayer({0, 0, -9});
  GameObject& goal = Target({0, 0, 20});
  manager_->SetLinePathDestination(goal);
  RunFor(0.1);
  manager_->StopNavigation();
  RunFor(0.1);
  manager_->SetLinePathDestination(goal);
  // The second run starts at 0.2 s, so this wait ends at entrance + 0.1 s. The first run's
  // entrance would be over by then, but the second needs until entrance + 0.2 s. The next wait
  // ends 0.05 s after that.
  RunFor(kEntrance - 0.1);
  EXPECT_FALSE(manager_->m_isMoving) << "the first run's entrance finished the second run early";
  RunFor(0.15);
  EXPECT_TRUE(manager_->m_isMoving);
  EXPECT_TRUE(guide_->activeSelf());
}

TEST_F(PathMgrTest, RouteRoundTheCornerIsDrawnAheadOfTheUserOnTheFloor) {
  // The phone at eye height, tilted down as when following a route.
  camera_->transform().SetRotation(Euler(25, 0, 0));
  // The 1.5 m height matters below: the drawn line has to start on the floor, not at the phone.
  PutPlayer({0, 1.5f, -9});
  manager_->SetLinePathDestination(Target({48, 0, 0}));
  RunFor(kEntrance + 0.05);
  // Start, one bend and end make three corners, so fewer would mean a straight route and no corner
  // under test.
  ASSERT_GE(agent().corners().size(), 3u) << "the corridor is entered round a corner";
  const NavigationPath& path = *manager_->navigationPath;
  const Mesh& ribbon = *path.m_Mesh;
  ASSERT_EQ(ribbon.vertices.size(), 20u);
  const Vec3 below = player_->transform().position() - Vec3(0, 1.5f, 0);
  EXPECT_NEAR(glm::distance(path.drawnPoints().front(), below), 0, 0.1f) << "it starts below the phone";
  EXPECT_NEAR(NavMesh::PathLength(path.drawnPoints()), 1.8f, 0.1f);
  // The guide's goal is exactly the last drawn point, so the two must be equal without a
  // tolerance.
  EXPECT_EQ(manager_->lineEndPoint, path.drawnPoints().back());
  const auto& mesh = NavMesh::Active();
  // Checks the ribbon's edges and not just its centre line: each vertex must lie within 0.1 m of
  // walkable floor.
  for (const Vec3& v : ribbon.vertices) EXPECT_TRUE(mesh->SamplePosition(v, 0.1f)) << v.x << ", " << v.z;
  EXPECT_GT(glm::distance(duck_->destination, Vec3(0)), 1) << "the guide walks to the drawn end";
}

// At 3 m the guide sets off, at 3.01 m it waits, and at 30 m it jumps to within a metre of the
// player and moves on.
TEST_F(PathMgrTest, GuideWaitsSetsOffAndJumpsByTheUsersDistance) {
  struct Case {
    float userDistance;
    DuckState after;
    bool jumped;
  };
  const Vec3 start(-14, 0, 0);
  for (const Case& c : {Case{3.0f, DuckState::moving, false}, Case{3.01f, DuckState::idle, false},
                        Case{30, DuckState::moving, true}}) {
    // The cases share one world, so the guide's place, path and state are reset each time. Its
    // goal is 6 m away, far enough to be worth walking to.
    guide_->SetActive(true);
    agent().SetEnabled(false);
    guide_->GetComponent<NavMeshAgent>()->ResetPath();
    guide_->transform().SetPosition(start);
    manager_->lineEndPoint = {-8, 0, 0};
    duck_->m_duckState = DuckState::idle;
    PutPlayer(start + Vec3(c.userDistance, 0, 0));
    Run(1, kFrame);
    EXPECT_EQ(duck_->m_duckState, c.after) << c.userDistance;
    EXPECT_EQ(glm::distance(guide_->transform().position(), player_->transform().position()) < 1, c.jumped)
        << c.userDistance;
  }
}

// With the goal only 1 m off, beginning navigation neither changes the guide's state nor gives it
// a path.
TEST_F(PathMgrTest, GuideIgnoresAGoalOneMetreAway) {
  guide_->SetActive(true);
  guide_->transform().SetPosition({-14, 0, 0});
  manager_->lineEndPoint = {-13, 0, 0};
  duck_->BeginNavigation();
  EXPECT_EQ(duck_->m_duckState, DuckState::disable);
  EXPECT_FALSE(guide_->GetComponent<NavMeshAgent>()->hasPath());
}

TEST_F(PathMgrTest, PanelsThePauseTheLostSignalAndAGameStartStopAMovingRun) {
  GameObject* panelObject = GameObject::Create("SomePanel");
  auto* panel = panelObject->AddComponent<StandInPanel>();
  auto* game = GameObject::Create("SomeGame")->AddComponent<ActivityMgr>();
  GameObject& goal = Target({0, 0, 20});
  const std::vector<std::pair<const char*, std::function<void()>>> stops = {
      {"a panel shown", [&] { panel->Show(0, {}); }},
      {"the AR view paused", [&] { ui_->GameUIPause(); }},
      {"the signal lost", [&] {
         game_->signalIndex = 0;
         game_->SignalLost();
       }},
      {"a game begun", [&] { game->GameBegin(); }},
  };
  // Each stop gets a fresh run that has reached the moving state. The panel is marked hidden again
  // first, so the first case does not carry over into the later ones.
  for (const auto& [what, stop] : stops) {
    panel->m_visible = false;
    PutPlayer({0, 0, -9});
    manager_->SetLinePathDestination(goal);
    RunFor(kEntrance + 0.05);
    ASSERT_TRUE(manager_->m_isMoving) << what;
    stop();
    EXPECT_FALSE(manager_->m_isMoving) << what;
    EXPECT_FALSE(guide_->activeSelf()) << what;
  }
  EXPECT_EQ(game->m_navigationTarget.Get(), &goal) << "the game remembers where the user was going";
}

// Slot 1 lies past the end of a one-entry list and sets no target. Slot 0 does, and no frame is
// run in between, so the target and its acceptance come from the call itself.
TEST_F(PathMgrTest, TheActivityPanelLeadsToTheGameOfASlot) {
  auto* activity = GameObject::Create("ActivityPanel")->AddComponent<ActivityMgr>();
  GameObject* booth = GameObject::Create("拼图游戏");
  booth->transform().SetPosition({6, 0, 26});
  activity->miniGameList = {Ref<MiniGameController>(booth->AddComponent<MiniGameController>())};
  PutPlayer({0, 0, -9});
  activity->MoveToShop(1);
  EXPECT_FALSE(manager_->m_target);
  activity->MoveToShop(0);
  EXPECT_EQ(manager_->m_target.Get(), booth);
  EXPECT_TRUE(manager_->destinationAccepted());
}

TEST_F(PathMgrTest, ThePortraitPromptRunsWhileAPathManagerExistsAndTheLocatedEventReachesThePlayer) {
  ASSERT_TRUE(tips().pathManagerExists);
  EXPECT_TRUE(tips().pathManagerExists());
  game_->MapLocatedEvent.Invoke(false);
  EXPECT_FALSE(player_->GetComponent<PlayerAgentController>()->showScanFx);
  // The manager goes with the player object. The hook stays callable afterwards and must answer
  // from the current state, hence the frame before asking again.
  GameObject::Destroy(player_);
  Run(1, kFrame);
  EXPECT_FALSE(tips().pathManagerExists());
}

}  // namespace
}  // namespace pel::test
