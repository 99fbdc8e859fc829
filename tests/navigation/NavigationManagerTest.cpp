/*
 * Checks guided navigation from choosing a destination to arriving, together with the curve and
 * ribbon code that draws the route. The fixture builds a camera, a player and a started
 * NavigationManager; tests then place targets, move the camera and player, and run single frames
 * to see what each frame changes. The destination is either set through PathMgr, as the list
 * button and the guide test do, or written straight into the manager's fields. The corner spacing
 * and Bezier tests need no world and stand alone.
 */
#include <gtest/gtest.h>

#include "core/ModuleScenes.h"
#include "engine/core/Handheld.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "navigation/BezierUtils.h"
#include "navigation/DuckController.h"
#include "navigation/FishMove.h"
#include "navigation/IsNavigationTarget.h"
#include "navigation/LookTowardsTarget.h"
#include "navigation/NavigationGraphManager.h"
#include "navigation/NavigationManager.h"
#include "navigation/NavigationPath.h"
#include "navigation/NavigationTargetListButton.h"
#include "navigation/NavigationTargetListControl.h"
#include "navigation/PathMeshGenerator.h"
#include "navigation/PathMgr.h"
#include "navigation/Player.h"
#include "navigation/PlayerAgentController.h"
#include "navigation/TrackTarget.h"
#include "tests/support/ModuleTest.h"
#include "ui/UIHandScanVideoTips.h"

namespace pel::test {
namespace {

class NavigationManagerTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // Desktop test mode is the default here; tests that depend on the positioning signal switch it
    // off themselves.
    game_->runAtWindow = true;
    camera_ = GameObject::Create("Main Camera");
    camera_->SetTag("MainCamera");
    camera_->AddComponent<Camera>();
    BuildPlayer(*camera_);
    player_ = PathMgr::Instance()->gameObject();
    auto path = GameObject::CreateTemplate("Path");
    path->AddComponent<NavigationPath>();
    GameObject* holder = GameObject::Create("NavigationManager");
    // Inactive while the components are added and the fields filled in, so that start-up on
    // activation already finds the path template and the player controller.
    holder->SetActive(false);
    holder->AddComponent<NavigationGraphManager>();
    manager_ = holder->AddComponent<NavigationManager>();
    manager_->navigationPathTemplate = path;
    manager_->playerAgentController = Ref<PlayerAgentController>(player_->GetComponent<PlayerAgentController>());
    holder->SetActive(true);
    Run(1, kFrame);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // manager that has not started.
    ASSERT_TRUE(manager_->m_managerInitialized);
  }
  /// A destination as the placer makes it: a box volume with its marker as first child.
  IsNavigationTarget& Target(const std::string& name, Vec3 at, Transform* parent = nullptr) {
    GameObject* target = GameObject::Create(name, parent);
    target->transform().SetPosition(at);
    target->AddComponent<BoxCollider>()->isTrigger = true;
    // Must be the first child, because tests reach the marker through GetChild(0). It starts
    // hidden so that showing it can be observed.
    GameObject::Create("Marker", &target->transform())->SetActive(false);
    return *target->AddComponent<IsNavigationTarget>();
  }

  /// The phone moves to `at` and the player with it, as the next frame would put it.
  void PutPlayer(Vec3 at) {
    // The camera moves first, since SetPlayerPos takes the player's position from it.
    camera_->transform().SetPosition(at);
    player_->GetComponent<PlayerAgentController>()->SetPlayerPos();
  }

  GameObject* camera_ = nullptr;
  GameObject* player_ = nullptr;
  NavigationManager* manager_ = nullptr;
};

// The spacing is measured to the following corner, so the last corner always stays: of two corners
// 0.75 m apart only the second is kept, while at 0.76 m both are. Kept corners are raised by the
// given 0.5.
TEST(NavigationManagerCornersTest, CornersWithinThreeQuartersOfAMetreOfTheNextAreDropped) {
  struct Case {
    std::vector<Vec3> corners;
    std::vector<Vec3> kept;
  };
  const Vec3 up(0, 0.5f, 0);
  const std::vector<Case> cases = {
      {{{0, 0, 0}, {0.75f, 0, 0}}, {Vec3(0.75f, 0, 0) + up}},
      {{{0, 0, 0}, {0.76f, 0, 0}}, {up, Vec3(0.76f, 0, 0) + up}},
      {{{4, 0, 4}}, {Vec3(4, 0, 4) + up}},
      {{}, {}},
  };
  // Shared by the cases on purpose: results left over from one would show up in the next, and the
  // empty case must end up empty.
  std::vector<Vec3> out;
  for (const Case& c : cases) {
    NavigationManager::SpaceCorners(c.corners, 0.5f, out);
    EXPECT_EQ(out, c.kept) << c.corners.size();
  }
}

TEST_F(NavigationManagerTest, ArrivesStrictlyWithinOneMetre) {
  IsNavigationTarget& target = Target("Gate", {0, 0, 20});
  GameObject* found = nullptr;
  // The listener writes to a local variable, so it is only valid while this test runs.
  manager_->onTargetFound.AddListener([&](GameObject* t) { found = t; });
  // Target, component and state are set by hand, which skips the usual way of starting a
  // navigation and leaves only the per-frame work to test.
  manager_->m_targetTransform = Ref<GameObject>(target.gameObject());
  manager_->m_NavigationTarget = Ref<IsNavigationTarget>(&target);
  manager_->m_navigationState = NavigationState::Navigating;
  PutPlayer({0, 0, -9});
  Run(1, kFrame);
  EXPECT_TRUE(manager_->navigationActive());
  const Vec3 next = player_->GetComponent<PlayerAgentController>()->nextPoint;
  EXPECT_GE(glm::distance(next, Vec3(0, 0, -9)), 15) << "the first route point 15 m or more away";
  // The offset lies along x alone, so the distance is exactly 1 m, which must not yet count as
  // arrival. At 0.99 m a single frame has to end the navigation and report the target.
  PutPlayer(target.position() + Vec3(1, 0, 0));
  Run(1, kFrame);
  EXPECT_EQ(manager_->m_navigationState, NavigationState::Navigating);
  PutPlayer(target.position() + Vec3(0.99f, 0, 0));
  Run(1, kFrame);
  EXPECT_EQ(manager_->m_navigationState, NavigationState::NotNavigating);
  EXPECT_FALSE(manager_->navigationActive());
  EXPECT_EQ(found, target.gameObject());
  EXPECT_EQ(Handheld::vibrationCount(), 1);
  EXPECT_FALSE(target.transform().GetChild(0)->gameObject()->activeSelf()) << "its marker is hidden";
}

TEST_F(NavigationManagerTest, TheListIsSizedForFourButtonsAndNamesEachByItsTarget) {
  GameObject* list = GameObject::Create("List");
  list->AddComponent<RectTransform>();
  auto* control = list->AddComponent<NavigationTargetListControl>();
  control->m_ContentParent = Ref<RectTransform>(GameObject::Create("Content", &list->transform())->AddComponent<RectTransform>());
  control->m_ButtonTemplate = GameObject::CreateTemplate("Button");
  control->m_ButtonTemplate->AddComponent<RectTransform>()->sizeDelta = {300, 80};
  // Run once without targets and again with six, so the second call must also resize a list that
  // was already laid out.
  control->GenerateButtons();
  EXPECT_EQ(control->m_ContentParent->sizeDelta, Vec2(350, 0)) << "no targets: no height";
  GameObject* holder = GameObject::Create("Targets");
  // propName is left empty on all six, so the labels have to come from the object names. The first
  // name is not ASCII and must come through unchanged.
  for (int i = 0; i < 6; ++i) Target(i == 0 ? "无名" : "Gate" + std::to_string(i), {0, 0, 0}, &holder->transform());
  control->GenerateButtons();
  ASSERT_EQ(control->m_Buttons.size(), 6u);
  // Six buttons exceed the four that set the height, so it is 4 * 80 + 90 = 410 and not 6 * 80 +
  // 90 = 570. The width is 50 more than the template's 300.
  EXPECT_EQ(control->m_ContentParent->sizeDelta, Vec2(350, 4 * 80 + 90));
  EXPECT_EQ(list->GetComponent<RectTransform>()->sizeDelta, Vec2(350, 4 * 80 + 90));
  EXPECT_EQ(control->m_Buttons[0]->gameObject()->name(), "button 无名") << "an empty propName shows the object's name";
  EXPECT_EQ(control->m_Buttons[5]->targetName, "Gate5");
  EXPECT_TRUE(holder->transform().GetChild(5)->GetChild(0)->gameObject()->activeSelf()) << "markers are shown";
}

TEST_F(NavigationManagerTest, AListButtonAsksToScanFirstUntilTheSignalIsUp) {
  // Undoes the fixture's desktop mode, so that the signal decides what a click does.
  game_->runAtWindow = false;
  IsNavigationTarget& target = Target("Gate", {0, 0, 20});
  auto* button = GameObject::Create("button Gate")->AddComponent<NavigationTargetListButton>();
  button->SetTarget(target.gameObject());
  button->OnBtnClicked();
  // The first click must leave the target unset and open the scan tips instead. The same button
  // works once signalIndex is 1, without being given its target again.
  EXPECT_FALSE(PathMgr::Instance()->m_target);
  UIHandScanVideoTips* scan = tips().m_UIHandScanVideoTips.Get();
  ASSERT_TRUE(scan);
  EXPECT_TRUE(scan->gameObject()->activeSelf());
  game_->signalIndex = 1;
  button->OnBtnClicked();
  EXPECT_EQ(PathMgr::Instance()->m_target.Get(), target.gameObject());
  EXPECT_TRUE(target.transform().GetChild(0)->gameObject()->activeSelf());
}

TEST_F(NavigationManagerTest, ThePlayerStandsWhereTheCameraIsAndWakesPropsOnlyWhileLocatedAlsoInDesktopTestMode) {
  auto* volume = player_->GetComponent<SphereCollider>();
  for (bool desktop : {false, true}) {
    game_->runAtWindow = desktop;
    // z differs between the passes, so a position left over from the first cannot satisfy the
    // second. The 90 degree yaw turns forward onto +x, which is vec3::right.
    camera_->transform().SetPositionAndRotation({3, 1.5f, desktop ? 9.0f : 7.0f}, Euler(0, 90, 0));
    // Reset in each pass, because the previous one ends located. The player has to follow the
    // camera even now; only its collider waits for the location.
    game_->m_hasLocated = false;
    Run(1, kFrame);
    EXPECT_EQ(player_->transform().position(), camera_->transform().position()) << desktop;
    EXPECT_NEAR(Angle(player_->transform().forward(), vec3::right), 0, 0.01f) << desktop;
    EXPECT_FALSE(volume->enabled()) << desktop;
    game_->m_hasLocated = true;
    Run(1, kFrame);
    EXPECT_TRUE(volume->enabled()) << desktop;
  }
}

TEST_F(NavigationManagerTest, TheGuidesTipsStayShownNearTheDestination) {
  PathMgr* run = PathMgr::Instance();
  GameObject* guide = run->duckObject.Get();
  auto* duck = guide->GetComponent<DuckController>();
  IsNavigationTarget& target = Target("Gate", {0, 0, 20});
  PutPlayer({0, 0, 10});
  run->SetLinePathDestination(*target.gameObject());
  Run(30, kFrame);
  // This is 2.5 m short of the target. Several frames are checked in a row so that tips which
  // blink on and off would fail.
  guide->transform().SetPosition({0, 0, 17.5f});
  for (int frame = 0; frame < 5; ++frame) {
    Run(1, kFrame);
    EXPECT_TRUE(duck->Tips->activeSelf()) << frame;
  }
  // Now 8 m away, where starting a navigation has to hide the tips that are still showing.
  guide->transform().SetPosition({0, 0, 12});
  duck->BeginNavigation();
  EXPECT_FALSE(duck->Tips->activeSelf());
}

TEST(BezierUtilsTest, SamplesLeaveOutTheStartAndEndOnTheEndPoint) {
  const Vec3 a(0, 0, 0), c(1, 2, 0), b(2, 0, 0);
  // The 30 samples lie at t = 1/30, 2/30 and so on up to 1, so the start is missing and the last
  // one equals b. The control point is the second argument.
  const std::vector<Vec3> samples = BezierUtils::GetBeizerPointList(a, c, b, 30);
  ASSERT_EQ(samples.size(), 30u);
  EXPECT_EQ(samples.front(), BezierUtils::BezierPoint(a, c, b, 1.0f / 30));
  EXPECT_EQ(samples.back(), b);
  const std::vector<Vec3> two = {a, b};
  // Two points give a straight line: a quarter of the way from x = 0 to x = 2 is 0.5. In this
  // overload t comes before the list, whereas with separate points it comes last.
  EXPECT_EQ(BezierUtils::BezierPoint(0.25f, two), Vec3(0.5f, 0, 0));
  const std::vector<Vec3> four = {a, c, b, {3, 1, 0}};
  EXPECT_EQ(BezierUtils::BezierPoint(0.4f, four), BezierUtils::BezierPoint(a, c, b, Vec3(3, 1, 0), 0.4f));
}

TEST_F(NavigationManagerTest, TheUncutRibbonCoversTheWholeRouteAlsoUpAStair) {
  auto* generator = GameObject::Create("Ribbon")->AddComponent<PathMeshGenerator>();
  // The second leg climbs 3 m over 6 m and is about 6.7 m long, which with the first 10 m makes
  // 16.7 m.
  ASSERT_TRUE(generator->GeneratePath(std::vector<Vec3>{{0, 0, 0}, {10, 0, 0}, {10, 3, 6}}));
  const Mesh& mesh = *generator->m_Mesh;
  // 16.7 / 0.25 is about 67 sections. With at least two vertices each, the bound of 120 leaves
  // some room, yet a ribbon cut short would miss it.
  EXPECT_GT(mesh.vertices.size(), 2 * 60u) << "about one section per 0.25 m of the 16.7 m route";
  // A NaN in one coordinate carries through the sum, so a single check covers all three.
  for (const Vec3& v : mesh.vertices) EXPECT_FALSE(std::isnan(v.x + v.y + v.z));
  // The last vertex has to be near the top of the climb, which shows that the ribbon reaches the
  // end of the route.
  EXPECT_NEAR(mesh.vertices.back().y, 3, 0.3f);
}

}  // namespace
}  // namespace pel::test
