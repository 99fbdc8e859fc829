/*
 * Checks the content panel that lists targets, boards and props and starts guided runs to them,
 * along with an older navigation panel. The base fixture swaps the panel authored in the UI bundle
 * into the module before initialisation, empties the shared lists and records the log. Tests fill
 * those lists, open the panel and then tap its slots or call its handlers. Derived fixtures add a
 * player for real runs, a waypoint graph for runs that share the panel's stop button, or a panel
 * with a part removed.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/GlobalDataTools.h"
#include "core/ModuleScenes.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ImageConversion.h"
#include "engine/core/Debug.h"
#include "engine/ui/RecyclingList.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UILayoutAssets.h"
#include "navigation/CellItem.h"
#include "navigation/CellView.h"
#include "navigation/DuckController.h"
#include "navigation/NavigationGraphManager.h"
#include "navigation/NavigationManager.h"
#include "navigation/NavigationPath.h"
#include "navigation/PathMgr.h"
#include "navigation/PlayerAgentController.h"
#include "navigation/Waypoint.h"
#include "navigation/ScrollerControl.h"
#include "navigation/UIARContent.h"
#include "navigation/UINavigation.h"
#include "navigation/IsNavigationTarget.h"
#include "navigation/NavigationTargetListButton.h"
#include "navigation/NavigationTargets.h"
#include "engine/physics/Collider.h"
#include "tests/support/ModuleTest.h"
#include "ui/UIHandScanVideoTips.h"
#include "ui/UILoadSliderPanel.h"

namespace pel::test {
namespace {

constexpr const char* kPanelPath = "Canvas/UI/UIPanelMgr/UIARContentPanel";

/// The module on the sample floor with the authored content panel in the UI root.
class ContentPanelTest : public ModuleTest {
 protected:
  void BeforeInit() override {
    // The listener goes in first, so that messages logged while the panel is being initialised are
    // caught as well; BrokenPanelTest reads one of them.
    logId_ = Debug::AddListener([this](const std::string& message, const std::string&, LogType type) {
      log_.push_back(message);
      levels_.push_back(type);
    });
    RegisterUILayoutAssets();
    auto bundle = AssetBundle::LoadFromFile(PELORIN_UI_BUNDLE);
    ASSERT_TRUE(bundle);
    std::shared_ptr<GameObject> authored = bundle->LoadAsset("uimgr");
    ASSERT_TRUE(authored);
    Transform* stand = root_->transform().Find(kPanelPath);
    ASSERT_TRUE(stand);
    const int index = stand->GetSiblingIndex();
    GameObject* panel = GameObject::Instantiate(*authored->transform().Find(kPanelPath)->gameObject(), stand->parent());
    panel->SetName("UIARContentPanel");
    panel->transform().SetSiblingIndex(index);
    stand->gameObject()->SetName("StandIn");
    stand->gameObject()->SetActive(false);
    GameObject::Destroy(stand->gameObject());
    // The hook runs before the panel's own component is added by the factory below, so that
    // component only ever sees the altered hierarchy.
    if (breakPanel_) breakPanel_(*panel);
    UIPanelMgr::RegisterPanel("UIARContentPanel", [](GameObject& child) -> UIPanelBase* {
      return child.AddComponent<UIARContent>();
    });
    UIARContent::Register();
    GlobalDataTools& tools = GlobalDataTools::Instance();
    // These lists belong to a singleton and would otherwise carry entries, with references to
    // objects of an earlier test, into this one.
    for (auto* list : {&tools.targetList, &tools.advertiseList, &tools.propList, &tools.m_itemList}) list->clear();
  }
  void SetUp() override {
    ModuleTest::SetUp();
    game_->runAtWindow = true;
    // The loading screen lies over every panel until the floor has loaded.
    panels().m_LoadSliderPanel->gameObject()->SetActive(false);
  }
  void TearDown() override {
    Debug::RemoveListener(logId_);
    // The factory and the two hooks are static and outlive the test. Clearing them keeps a later
    // test from calling into this test's panel.
    UIPanelMgr::RegisterPanel("UIARContentPanel", {});
    UIPanelBase::stopNavigation = nullptr;
    UIPanelBase::beginNavigation = nullptr;
    ModuleTest::TearDown();
  }

  UIARContent& Panel() {
    auto* panel = dynamic_cast<UIARContent*>(panels().m_UIARContentPanel.Get());
    EXPECT_NE(panel, nullptr);
    return *panel;
  }
  /// An entry of `list` whose object (with its marker child) stands at `at`.
  ItemData& Entry(std::vector<ItemData>& list, const std::string& name, Vec3 at = {0, 0, 10}, std::string url = {}) {
    GameObject* target = GameObject::Create(name);
    target->transform().SetPosition(at);
    // The marker starts hidden, so a test can tell that starting a run is what showed it. It must
    // be child 0, which is how the tests look it up.
    GameObject::Create("Marker", &target->transform())->SetActive(false);
    list.push_back(ItemData{std::move(url), name, {}, Ref<GameObject>(target)});
    // The reference points into the vector and is valid only until the next entry is added to the
    // same list, so callers use it at once or keep the target object instead.
    return list.back();
  }
  void Open() {
    Panel().Show(0, {});
    // Lets the opening finish and the rows be made, so that Slot() has something to find.
    RunFor(0.6);
  }
  RecyclingList& List() { return *Panel().scrollerControl->scroller; }
  // Rows are keyed by their index in the whole list, and only those in view are present; asking
  // for another one throws.
  CellView& Row(int row) { return *List().activeCellViews().at(row)->GetComponent<CellView>(); }
  CellItem& Slot(int row, int slot) { return *Row(row).Items().at(static_cast<size_t>(slot)); }
  std::vector<std::string> Shown() const {
    std::vector<std::string> names;
    // m_itemList is the list left after filter and search, which the rows are made from.
    for (const ItemData& item : GlobalDataTools::Instance().m_itemList) names.push_back(item.ImageName);
    return names;
  }
  bool Logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }
  /// The level `line` was last logged at.
  LogType LevelOf(const std::string& line) const {
    // Searches backwards for the latest match, with log_ and levels_ sharing one index. A line
    // never logged gives Exception, so a comparison with LogType::Log fails for a missing line
    // too.
    for (size_t i = log_.size(); i-- > 0;) {
      if (log_[i] == line) return levels_[i];
    }
    return LogType::Exception;
  }

  std::function<void(GameObject&)> breakPanel_;
  std::vector<std::string> log_;
  std::vector<LogType> levels_;
  int logId_ = 0;
};

// Two entries go in a row, targets first, then boards, then props: T1 and T2, T3 and Board, then
// Chest alone. That makes Slot(1, 1) the board and Slot(2, 1) the empty one.
TEST_F(ContentPanelTest, FiveEntriesMakeThreeRowsAndTheEmptySlotIgnoresTaps) {
  GlobalDataTools& tools = GlobalDataTools::Instance();
  for (const char* name : {"T1", "T2", "T3"}) Entry(tools.targetList, name);
  Entry(tools.advertiseList, "Board");
  Entry(tools.propList, "Chest");
  Open();
  ASSERT_EQ(List().numberOfCells(), 3);
  ASSERT_EQ(List().activeCellViews().size(), 3u);
  EXPECT_EQ(Slot(2, 0).targetName->text, "Chest");
  CellItem& empty = Slot(2, 1);
  EXPECT_FALSE(empty.CoverImageButton->interactable);
  EXPECT_FALSE(empty.coverImage->enabled());
  EXPECT_FALSE(empty.targetName->enabled());
  Tap(*empty.CoverImageButton->gameObject());
  EXPECT_FALSE(Panel().isNavigating);
  EXPECT_TRUE(Panel().m_visible);

  Tap(*Slot(1, 1).CoverImageButton->gameObject());
  EXPECT_TRUE(Panel().isNavigating);
  EXPECT_EQ(Panel().selectItem.Get(), tools.advertiseList[0].targetObj.Get());
  EXPECT_TRUE(tools.advertiseList[0].targetObj->transform().GetChild(0)->gameObject()->activeSelf()) << "the marker shows";
  EXPECT_TRUE(Panel().m_btnStopNavigation->gameObject()->activeInHierarchy());
  EXPECT_EQ(Panel().m_stopNameText->text, "Board");
  // The list object stays active while the hide animation plays, so it's checked only after that
  // time.
  RunFor(0.6);
  EXPECT_FALSE(Panel().m_Panel->activeSelf()) << "the list goes once the hide has played";
}

TEST_F(ContentPanelTest, ALongListMakesOnlyTheRowsInViewAndReusesThemWhileScrolling) {
  GlobalDataTools& tools = GlobalDataTools::Instance();
  for (int i = 0; i < 30; ++i) Entry(tools.targetList, "T" + std::to_string(i));
  Open();
  ASSERT_EQ(List().numberOfCells(), 15);
  RectTransform& content = *List().GetComponent<ScrollRect>()->content();
  // Counts all row objects made so far, including any not in use, so a row created while scrolling
  // would show up in the comparison at the end.
  const int made = content.transform().childCount();
  EXPECT_LT(static_cast<int>(List().activeCellViews().size()), 15);
  EXPECT_FLOAT_EQ(content.sizeDelta.y, 15 * 340.0f);
  // At 340 units a row, 3400 puts row 10 at the top. With two entries a row, its first is number
  // 10 * 2 = 20 and the last of row 14 is 14 * 2 + 1 = 29.
  content.anchoredPosition.y = 3400;
  RunFor(0.04);
  ASSERT_EQ(List().activeCellViews().begin()->first, 10);
  EXPECT_EQ(Slot(10, 0).targetName->text, "T20");
  EXPECT_EQ(Slot(14, 1).targetName->text, "T29");
  EXPECT_EQ(content.transform().childCount(), made) << "rows leaving the view are handed out again";
}

// The fraction is dropped and not rounded, so 12.9 shows as 12 and anything under one metre as 0.
TEST_F(ContentPanelTest, TheDistanceIsShownInWholeMetresCutDown) {
  Open();
  for (auto [metres, text] : std::vector<std::pair<float, std::string>>{
           {12.9f, "距离目的地还有12米"}, {0.4f, "距离目的地还有0米"}, {5.0f, "距离目的地还有5米"}}) {
    Panel().ShowTargetDistance(metres);
    EXPECT_EQ(Panel().m_stopDistanceText->text, text) << metres;
  }
}

TEST_F(ContentPanelTest, SearchIsACaseSensitiveSubstringOverAllListsWhateverTheFilter) {
  GlobalDataTools& tools = GlobalDataTools::Instance();
  Entry(tools.targetList, "Gate A12");
  Entry(tools.targetList, "gate a12");
  Entry(tools.advertiseList, "A12 登机口");
  Entry(tools.propList, "咖啡");
  Open();
  // The filter is set to targets on purpose: the search that follows must still find the board
  // "A12 登机口", which the filter alone leaves out.
  Panel().m_toggleTarget->SetIsOn(true);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Gate A12", "gate a12"}));
  Panel().m_inputField->SetText("A12");
  Panel().OnBtnSearchClick();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Gate A12", "A12 登机口"}));
  EXPECT_EQ(LevelOf("________搜索：A12"), LogType::Log);
  EXPECT_EQ(Panel().m_selectState, SelectState::target) << "a search leaves the filter";

  // Target is already the selected filter, so this call must leave both the search result and the
  // typed text alone. The All handler further down behaves differently and reloads each time it's
  // called with true.
  Panel().OnToggleTargetValueChange(true);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Gate A12", "A12 登机口"})) << "the same filter again reloads nothing";
  EXPECT_EQ(Panel().m_inputField->text(), "A12");

  Panel().m_inputField->SetText("");
  Panel().OnBtnSearchClick();
  EXPECT_EQ(Shown().size(), 4u) << "an empty search shows everything";
  EXPECT_EQ(LevelOf("________搜索：全部"), LogType::Log);

  Panel().m_toggleAll->SetIsOn(true);
  Panel().m_inputField->SetText("咖");
  Panel().OnBtnSearchClick();
  ASSERT_EQ(Shown().size(), 1u);
  Panel().OnToggleAllValueChange(true);
  EXPECT_EQ(Shown().size(), 4u) << "All again reloads";
  EXPECT_EQ(Panel().m_inputField->text(), "") << "and clears the search";
}

TEST_F(ContentPanelTest, ATapWhileNotLocatedShowsTheScanTipAndStartsNoRun) {
  // Without window mode a run needs the user to be located first, and nothing here has done that.
  // The player is still built, so that PathMgr exists and can be shown to have received no target.
  game_->runAtWindow = false;
  GameObject* camera = GameObject::Create("Main Camera");
  camera->AddComponent<Camera>();
  BuildPlayer(*camera);
  Entry(GlobalDataTools::Instance().targetList, "T1");
  Open();
  Tap(*Slot(0, 0).CoverImageButton->gameObject());
  EXPECT_FALSE(Panel().isNavigating);
  EXPECT_EQ(PathMgr::Instance()->m_target.Get(), nullptr);
  EXPECT_FALSE(Panel().m_visible);
  ASSERT_TRUE(tips().m_UIHandScanVideoTips->gameObject()->activeSelf());
  EXPECT_TRUE(Logged("________点击了T1"));
}

class ContentPanelRunTest : public ContentPanelTest {
 protected:
  void SetUp() override {
    ContentPanelTest::SetUp();
    GameObject* camera = GameObject::Create("Main Camera");
    camera->AddComponent<Camera>();
    BuildPlayer(*camera);
    // One frame runs before the entry is added and the panel opened, so the new player's
    // components get their first update.
    Run(1, kFrame);
    // The target object is kept instead of the entry, since the entry's reference wouldn't survive
    // the list growing.
    target_ = Entry(GlobalDataTools::Instance().targetList, "A12", {12, 0, 30}).targetObj.Get();
    Open();
  }
  PathMgr& Manager() { return *PathMgr::Instance(); }
  GameObject* target_ = nullptr;
};

TEST_F(ContentPanelRunTest, TheStopButtonEndsAMovingRunAndShowsTheDistanceMeanwhile) {
  Tap(*Slot(0, 0).CoverImageButton->gameObject());
  Tap(*Panel().m_btnStopNavigation->gameObject());
  EXPECT_TRUE(Panel().isNavigating) << "a stop during the guide's entrance is ignored";
  // The guide is moving only once its entrance is over, and the stop button takes effect from then
  // on.
  RunFor(0.5);
  ASSERT_TRUE(Manager().m_isMoving);
  const std::string shown = Panel().m_stopDistanceText->text;
  // The label must carry PathMgr's own distance, cut down to whole metres. The next check keeps
  // the target well away, so the run can't have ended by arrival.
  EXPECT_EQ(shown, "距离目的地还有" + std::to_string(static_cast<int>(Manager().dis)) + "米");
  EXPECT_GT(Manager().dis, 5.0f);

  Tap(*Panel().m_btnStopNavigation->gameObject());
  EXPECT_FALSE(Manager().m_isMoving);
  EXPECT_FALSE(Panel().isNavigating);
  EXPECT_EQ(Panel().selectItem.Get(), nullptr);
  EXPECT_FALSE(Panel().m_btnStopNavigation->gameObject()->activeSelf());
}

TEST_F(ContentPanelRunTest, AnotherPanelStopsTheRunThroughThisPanel) {
  Panel().BeginNavigation(*target_, "A12");
  RunFor(0.6);
  ASSERT_TRUE(Manager().m_isMoving);
  // Other panels have no pointer to this one and reach it through the static hook, which the
  // content panel is expected to have set.
  UIPanelBase::stopNavigation();
  EXPECT_FALSE(Manager().m_isMoving);
  EXPECT_FALSE(Panel().m_btnStopNavigation->gameObject()->activeSelf());
}

TEST_F(ContentPanelRunTest, TheArrowsPointTowardsTheGuideAndSwapSidesBehindTheCamera) {
  Panel().BeginNavigation(*target_, "A12");
  GameObject& left = *Panel().m_arrowLeft;
  GameObject& right = *Panel().m_arrowRight;
  ASSERT_EQ(left.name(), "GuideArrowLeft");
  ASSERT_EQ(right.name(), "GuideArrowRight");
  const Transform& eye = Manager().transform();
  // The points are given in the eye's own space, with x to the right and z forward, and turned
  // into world positions. The cases therefore hold wherever the player stands.
  auto at = [&](float x, float y, float z) { return eye.TransformPoint({x, y, z}); };
  struct Case {
    const char* what;
    Vec3 guide;
    bool left, right;
  };
  // A perspective projection mirrors points behind the camera, so the last two cases would come
  // out on the wrong side if the projected x were used without regard to depth.
  const std::vector<Case> cases = {
      {"in view", at(0, 0, 5), false, false},
      {"off to the left", at(-20, 0, 5), true, false},
      {"off to the right", at(20, 0, 5), false, true},
      {"behind on the left", at(-20, 0, -5), true, false},
      {"behind on the right", at(20, 0, -5), false, true},
  };
  for (const Case& c : cases) {
    Panel().IsInView(c.guide);
    EXPECT_EQ(left.activeSelf(), c.left) << c.what;
    EXPECT_EQ(right.activeSelf(), c.right) << c.what;
  }
  // With x at 0 neither side applies, so the arrows keep the state of the last case above, "behind
  // on the right". Reordering the cases changes what is expected here.
  Panel().IsInView(at(0, 100, 1));
  EXPECT_TRUE(right.activeSelf()) << "straight above the middle changes nothing";
  EXPECT_FALSE(left.activeSelf());
}

/// Runs over a waypoint graph down the hall's middle and along its north side, started as the
/// desktop runner starts them (the module has no control that does), beside the content panel.
class GraphRunTest : public ContentPanelTest {
 protected:
  void SetUp() override {
    ContentPanelTest::SetUp();
    GameObject* graph = GameObject::Create("NavigationManager");
    graph->AddComponent<NavigationGraphManager>();
    camera_ = GameObject::Create("Main Camera");
    camera_->AddComponent<Camera>();
    BuildPlayer(*camera_);
    navigation_ = NavigationManager::Existing();
    ASSERT_NE(navigation_, nullptr);
    // The graph is a T: south leads to north, which branches to east and west. Gate stands by the
    // east end and Desk by the west one, so the routes to them share their first part and then go
    // opposite ways.
    Waypoint& south = At("WP_South", {0, 0.25f, -8});
    Waypoint& north = At("WP_North", {0, 0.25f, 8});
    Link(south, north);
    Link(north, At("WP_East", {12, 0.25f, 8}));
    Link(north, At("WP_West", {-12, 0.25f, 8}));
    gate_ = &Destination("Gate", {12, 0, 8});
    desk_ = &Destination("Desk", {-12, 0, 8});
    guide_ = PathMgr::Instance()->duckObject.Get();
    duck_ = guide_->GetComponent<DuckController>();
    PutPhone({0, 0, -9});
    Run(1, kFrame);
    ASSERT_TRUE(navigation_->m_managerInitialized);
  }
  Waypoint& At(const std::string& name, Vec3 at) {
    GameObject* object = GameObject::Create(name);
    object->transform().SetPosition(at);
    object->AddComponent<SphereCollider>()->radius = 0.3f;
    return *object->AddComponent<Waypoint>();
  }
  static void Link(Waypoint& a, Waypoint& b) {
    // Each waypoint lists the other, so the link can be walked in both directions.
    a.neighbours.emplace_back(&b);
    b.neighbours.emplace_back(&a);
  }
  IsNavigationTarget& Destination(const std::string& name, Vec3 at) {
    GameObject* target = GameObject::Create(name);
    target->transform().SetPosition(at);
    target->AddComponent<BoxCollider>()->isTrigger = true;
    GameObject::Create("Marker", &target->transform())->SetActive(false);
    return *target->AddComponent<IsNavigationTarget>();
  }
  void PutPhone(Vec3 at) {
    camera_->transform().SetPosition(at);
    // Moving the camera alone isn't enough; the player agent has to be brought to the phone's new
    // position as well.
    PathMgr::Instance()->GetComponent<PlayerAgentController>()->SetPlayerPos();
  }
  void Go(IsNavigationTarget& target) {
    // Stands in for the list button a user would press, filled with the target's name and object.
    // It's destroyed right after the start, so a run must not need its button any longer.
    GameObject* holder = GameObject::Create("button " + target.propName);
    auto* button = holder->AddComponent<NavigationTargetListButton>();
    button->SetText(target.propName);
    button->SetTarget(target.gameObject());
    navigation_->m_navigationMode = NavigationMode::Graph;
    navigation_->InitializeNavigation(*button);
    // The state is set only after InitializeNavigation has taken the target, so no update sees a
    // navigating manager without one.
    navigation_->m_navigationState = NavigationState::Navigating;
    GameObject::Destroy(holder);
  }
  bool Listed(const IsNavigationTarget& target) const {
    const NavigationTargets::TargetList* list = NavigationTargets::Find(NavigationCategory::Locations);
    // The result is also false when the category has no list at all.
    return list && std::any_of(list->begin(), list->end(), [&](const Ref<GameObject>& t) { return t.Get() == target.gameObject(); });
  }
  /// The guide is walking to the far end of the graph run's own drawn route.
  void ExpectGuideOnTheGraphRoute(const char* run) {
    const std::vector<Vec3>& drawn = navigation_->m_navigationPath->drawnPoints();
    // Stops this helper before back() is used on an empty route. It returns from the helper only,
    // so the calling test goes on.
    ASSERT_GE(drawn.size(), 2u) << run;
    EXPECT_TRUE(guide_->activeSelf()) << run;
    EXPECT_NE(duck_->m_duckState, DuckState::disable) << run;
    EXPECT_LT(glm::distance(duck_->destination, drawn.back()), 0.3f) << run;
  }

  GameObject* camera_ = nullptr;
  NavigationManager* navigation_ = nullptr;
  IsNavigationTarget* gate_ = nullptr;
  IsNavigationTarget* desk_ = nullptr;
  GameObject* guide_ = nullptr;
  DuckController* duck_ = nullptr;
};

TEST_F(GraphRunTest, TheStopButtonShowsTheGraphRunsOwnDistanceAndEndsIt) {
  // A run of the module's own, stopped, leaves its distance on the button and the guide's goal
  // at the origin, within a metre of the user.
  PutPhone({0, 0, 0.5f});
  GameObject* elsewhere = GameObject::Create("Elsewhere");
  elsewhere->transform().SetPosition({0, 0, 10});
  // This run goes through the content panel and PathMgr, while Go() below starts one in
  // NavigationManager. Both share the guide and the stop button, which is why leftovers of the
  // first matter to the second.
  Panel().BeginNavigation(*elsewhere, "Elsewhere");
  RunFor(0.6);
  Tap(*Panel().m_btnStopNavigation->gameObject());
  ASSERT_FALSE(PathMgr::Instance()->m_isMoving);

  Go(*gate_);
  RunFor(0.2);
  Button& stop = *Panel().m_btnStopNavigation;
  ASSERT_TRUE(stop.gameObject()->activeInHierarchy());
  EXPECT_EQ(Panel().m_stopNameText->text, "Gate");
  // Worked out anew at each call from where the phone is now. From (0, 0, 0.5) to the gate at (12,
  // 0, 8) it's 14.15 m, shown as 14; from (0, 0, 2) it's 13.42 m, shown as 13.
  const auto shows = [&] {
    const float left = glm::distance(gate_->position(), camera_->transform().position());
    return "距离目的地还有" + std::to_string(static_cast<int>(left)) + "米";
  };
  EXPECT_EQ(Panel().m_stopDistanceText->text, shows());
  ExpectGuideOnTheGraphRoute("after a run of the module's own");
  EXPECT_EQ(PathMgr::Instance()->lineEndPoint, navigation_->m_navigationPath->drawnPoints().back())
      << "the stopped run's hidden ribbon, redrawn every frame, does not steer the guide";
  PutPhone({0, 0, 2});
  RunFor(0.1);
  EXPECT_EQ(Panel().m_stopDistanceText->text, shows()) << "it counts down as the user goes";

  Tap(*stop.gameObject());
  EXPECT_EQ(navigation_->m_navigationState, NavigationState::NotNavigating);
  EXPECT_FALSE(stop.gameObject()->activeSelf());
  EXPECT_FALSE(guide_->activeSelf());
  EXPECT_FALSE(navigation_->m_navigationPathObject->activeSelf());
  EXPECT_TRUE(Listed(*gate_)) << "a stopped run's destination stays a destination";
}

TEST_F(GraphRunTest, EveryRunWalksTheGuideOnItsOwnRouteAndAReachedDestinationCanBeChosenAgain) {
  Go(*gate_);
  RunFor(0.3);
  ExpectGuideOnTheGraphRoute("the first run");

  // Waiting 6 m ahead (it waits while the user is over 3 m away), chosen again on the way: the
  // guide is not started over; another destination starts it.
  auto wait = [&] {
    // The phone is still at z = -9, so the guide at z = -3 is beyond the 3 m at which it would
    // walk on by itself. A change from idle can then only come from the newly started run.
    guide_->GetComponent<NavMeshAgent>()->Warp({0, 0, -3});
    duck_->m_duckState = DuckState::idle;
  };
  wait();
  Go(*gate_);
  RunFor(0.1);
  EXPECT_EQ(duck_->m_duckState, DuckState::idle);
  wait();
  Go(*desk_);
  RunFor(0.1);
  EXPECT_EQ(duck_->m_duckState, DuckState::moving);

  // Half a metre from the desk counts as arrival, which ends the run without any tap.
  PutPhone(desk_->position() + Vec3(0.5f, 0, 0));
  RunFor(0.1);
  ASSERT_EQ(navigation_->m_navigationState, NavigationState::NotNavigating);
  EXPECT_FALSE(guide_->activeSelf());
  EXPECT_TRUE(desk_->gameObject()->activeSelf());
  EXPECT_FALSE(desk_->transform().GetChild(0)->gameObject()->activeSelf()) << "only its marker goes";
  EXPECT_TRUE(Listed(*desk_));

  // The gate's run was replaced before it was finished and the desk was reached, so the loop
  // covers a new start after each of these.
  for (IsNavigationTarget* next : {gate_, desk_}) {
    Go(*next);
    RunFor(0.3);
    ExpectGuideOnTheGraphRoute(next->propName.c_str());
    PutPhone(next->position());
    RunFor(0.1);
    EXPECT_EQ(navigation_->m_navigationState, NavigationState::NotNavigating) << next->propName;
  }
}

TEST_F(ContentPanelTest, APictureArrivingLateForAnEarlierEntryIsNotShown) {
  httplib::Server server;
  std::atomic<int> served{0};
  const std::string red = EncodeToPNG(*Texture::Solid(4, 4, 0xff0000ffu));
  const std::string blue = EncodeToPNG(*Texture::Solid(4, 4, 0x0000ffffu));
  // The first entry's picture is held back for 300 ms, so that it arrives after the second one,
  // which the same cell asks for later.
  server.Get("/slow.png", [&](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    res.set_content(red, "image/png");
    ++served;
  });
  server.Get("/fast.png", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(blue, "image/png");
    ++served;
  });
  // Each connection serves a single request, so no idle kept-alive connection holds a server
  // thread when the server is stopped.
  server.set_keep_alive_max_count(1);
  // The port is bound before the thread starts, so its number is known for the addresses and an
  // early request waits for the listener.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  GlobalDataTools& tools = GlobalDataTools::Instance();
  Entry(tools.targetList, "Slow", {0, 0, 10}, base + "/slow.png");
  // A list of its own keeps this entry out of the panel. It's declared here so that the entry
  // whose address the cell is given lives as long as the test.
  std::vector<ItemData> later;
  const ItemData& fast = Entry(later, "Fast", {0, 0, 10}, base + "/fast.png");
  Open();
  CellItem& cell = Slot(0, 0);
  cell.SetData(&fast);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (int after = 0; after < 20 && std::chrono::steady_clock::now() < until;) {
    Run(1, kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The handlers count before their answer has been sent, so 20 more frames leave time for both
    // pictures to arrive and be applied. The five seconds bound the wait if one is never asked
    // for.
    if (served == 2) ++after;
  }
  EXPECT_EQ(served, 2) << "both pictures were asked for";
  server.stop();
  // The thread has to be joined before the ASSERT below: a return from the test with the thread
  // still joinable would end the whole process.
  thread.join();
  ASSERT_TRUE(cell.coverImage->texture);
  // Pixels are stored as red, green, blue and alpha bytes, so blue has 0xff at index 2 and 0 at
  // index 0, and red the reverse.
  EXPECT_EQ(cell.coverImage->texture->pixels[2], 0xff) << "blue, the current entry's picture";
  EXPECT_EQ(cell.coverImage->texture->pixels[0], 0x00);
}

class BrokenPanelTest : public ContentPanelTest {
 protected:
  void BeforeInit() override {
    // The hook must be set before the base BeforeInit, which copies the panel and calls it. The
    // button is renamed as well as destroyed, so a lookup by name fails at once.
    breakPanel_ = [](GameObject& panel) {
      GameObject* button = panel.transform().Find("StopNavigationButton")->gameObject();
      button->SetName("Gone");
      GameObject::Destroy(button);
    };
    ContentPanelTest::BeforeInit();
  }
};

TEST_F(BrokenPanelTest, AMissingPartIsLoggedAndItsFeatureStaysOff) {
  EXPECT_TRUE(Logged("UIARContent: no StopNavigationButton; its part of the panel is off"));
  GameObject* target = Entry(GlobalDataTools::Instance().targetList, "T1").targetObj.Get();
  Open();
  // Both calls would touch the missing stop button or its texts, and must get through without
  // them.
  Panel().BeginNavigation(*target, "T1");
  Panel().ShowTargetDistance(3);
  EXPECT_TRUE(Panel().isNavigating) << "the run starts without its stop button";
}

TEST_F(ContentPanelTest, RowsHoldAtLeastOneEntry) {
  GlobalDataTools& tools = GlobalDataTools::Instance();
  tools.m_itemList.assign(5, ItemData{});
  ScrollerControl& control = *Panel().scrollerControl;
  RecyclingList& list = List();
  // Rows are rounded up, so five entries at two a row need three rows. A row size of 0 counts as 1
  // instead of dividing by zero, and a row larger than the list still gives one row.
  for (auto [perRow, rows] : std::vector<std::pair<int, int>>{{2, 3}, {1, 5}, {0, 5}, {5, 1}, {6, 1}}) {
    control.ITEMS_PER_ROW = perRow;
    EXPECT_EQ(control.GetNumberOfCells(list), rows) << perRow;
  }
  tools.m_itemList.clear();
  EXPECT_EQ(control.GetNumberOfCells(list), 0);
}

}  // namespace
}  // namespace pel::test

namespace pel::test {
namespace {

TEST_F(ContentPanelTest, TheOlderPanelLabelsEachTargetByThePartAfterItsLastUnderscore) {
  GameObject* root = GameObject::Create("UINavigation", &root_->transform().Find("Canvas/UI")->gameObject()->transform());
  root->AddComponent<RectTransform>();
  GameObject* shape = GameObject::Create("NavigationTargetButton", &root->transform());
  shape->AddComponent<RectTransform>();
  shape->AddComponent<Button>();
  GameObject::Create("Label", &shape->transform())->AddComponent<Text>();
  // This button is the pattern for those made per target, so it stays hidden itself.
  shape->SetActive(false);
  GameObject* panel = GameObject::Create("NavigationPanel", &root->transform());
  panel->AddComponent<RectTransform>();
  GameObject* view = GameObject::Create("Scroll View", &panel->transform());
  view->AddComponent<RectTransform>();
  // The path names a child created on the next line, so both must be in place before the panel's
  // Init.
  view->AddComponent<ScrollRect>()->contentPath = "Content";
  GameObject::Create("Content", &view->transform())->AddComponent<RectTransform>();
  auto* navigation = root->AddComponent<UINavigation>();
  navigation->Init();
  // The dictionary is shared between tests. Emptying it before the three targets are made leaves
  // just their buttons in the result.
  NavigationTargets::NavigationTargetsDict().clear();
  for (const char* name : {"T3_门_A12", "问询台", "Ends_"}) {
    GameObject* target = GameObject::Create(std::string("target ") + name);
    // The object stays inactive until its collider, marker and propName are set, so that whatever
    // runs on activation sees a complete target.
    target->SetActive(false);
    target->AddComponent<BoxCollider>();
    GameObject::Create("Marker", &target->transform());
    target->AddComponent<IsNavigationTarget>()->propName = name;
    target->SetActive(true);
  }
  // The second call must add no further buttons; three names below, and not six, show that.
  navigation->ShowNavigationPanel();
  navigation->ShowNavigationPanel();
  std::vector<std::string> names;
  for (const Ref<GameObject>& button : navigation->m_Buttons) names.push_back(button->name());
  // The label is the text after the last underscore: "T3_门_A12" gives "A12", a name without one is
  // kept whole, and "Ends_" gives an empty label but still a button.
  EXPECT_EQ(names, (std::vector<std::string>{"button A12", "button 问询台", "button "})) << "made once";
  EXPECT_EQ(navigation->m_Buttons[0]->GetComponent<NavigationTargetListButton>()->targetName, "A12");
  EXPECT_FLOAT_EQ(navigation->connentRoot->rect().height, world().input().screenHeight() * 0.3296146f);
}

}  // namespace
}  // namespace pel::test
