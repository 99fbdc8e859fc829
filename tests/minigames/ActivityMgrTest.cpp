/*
 * Checks when the activity panel lets the player collect the final red packet. The fixture builds
 * by hand the parts of the two panels that the code looks up by name or child index, then places
 * mini-game props in the scene through the normal prop loading. The tests set the games' won
 * flags, show or refresh the panel, and press the collect button. The outcome is read in three
 * places: the button's sprite, the red packet panel, and the state stored in the preferences under
 * the scene's id.
 */
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "minigames/ActivityMgr.h"
#include "minigames/MiniGameController.h"
#include "props/PropTags.h"
#include "tests/support/ModuleTest.h"
#include "ui/UIRedPackagePanel.h"

namespace pel {
namespace {

class ActivityMgrTest : public test::ModuleTest {
 protected:
  // Runs before the UI is initialised, because both the factories and the child objects have to be
  // there when the panels are set up.
  void BeforeInit() override {
    UIPanelMgr::RegisterPanel("ActivityPanel", [](GameObject& child) -> UIPanelBase* { return child.AddComponent<ActivityMgr>(); });
    UIPanelMgr::RegisterPanel("UIRedPackagePanel",
                              [](GameObject& child) -> UIPanelBase* { return child.AddComponent<UIRedPackagePanel>(); });
    GameObject& panel = *root_->transform().Find("Canvas/UI/UIPanelMgr/ActivityPanel")->gameObject();
    GameObject::Create("ActivityContent", &panel.transform())->AddComponent<RectTransform>();
    GameObject* list = GameObject::Create("BtnShopList", &panel.transform());
    for (int i = 0; i < 3; ++i) {
      GameObject* button = GameObject::Create("Btn" + std::to_string(i), &list->transform());
      // Starts grey so that a won game's button turning white can be seen as a change.
      button->AddComponent<Image>()->color = {0.5f, 0.5f, 0.5f, 1};
      button->AddComponent<Button>();
      // The order of these two children matters: the test reads the mark as child 1, so "Open" has
      // to come after "Icon".
      GameObject::Create("Icon", &button->transform());
      GameObject::Create("Open", &button->transform());
    }
    GameObject* compound = GameObject::Create("BtnCompound", &panel.transform());
    compound->AddComponent<Image>();
    compound->AddComponent<Button>();
    GameObject::Create("RedPackageText", &panel.transform());
    GameObject& packet = *root_->transform().Find("Canvas/UI/UIPanelMgr/UIRedPackagePanel")->gameObject();
    GameObject::Create("RedPackage1", &packet.transform())->AddComponent<Button>();
    GameObject::Create("RedPackage2", &packet.transform());
  }
  // The base set-up comes first, since the panel instance exists only once the UI is up. The two
  // sprites are separate objects, so comparing pointers tells the locked image, 0, from the ready
  // one, 1.
  void SetUp() override {
    test::ModuleTest::SetUp();
    activity_ = ActivityMgr::Instance();
    ASSERT_NE(activity_, nullptr);
    activity_->compoundSprites = {std::make_shared<Sprite>(), std::make_shared<Sprite>()};
    activity_->sceneId = 207;
    activity_->couponIdList = {1011};
    MiniGameController::Register();
    // Puts the booth in the prop cache under the address that PlaceGame lists as its model, so
    // placing a game needs no download.
    CacheProp("mem://booth", "MiniGame", "Booth");
  }
  void TearDown() override {
    UIPanelMgr::RegisterPanel("UIRedPackagePanel", {});
    PropTags::Register("MiniGame", {});
    test::ModuleTest::TearDown();
  }
  // The new prop is appended to the props root, so the child count taken beforehand is its index.
  // The controller sits on the prop's first child, which is why the tests reach the prop itself
  // through the controller's parent.
  MiniGameController* PlaceGame(const std::string& name, int coupon) {
    SceneListItem item = Item("game", name);
    AddModels(item, {"mem://booth"});
    item.resourceList.push_back(ResourceItem{{}, std::to_string(coupon), "coupon"});
    const int index = PropsRoot().childCount();
    RunToEnd(game_->InitProps(item));
    return PropsRoot().GetChild(index)->GetChild(0)->gameObject()->GetComponent<MiniGameController>();
  }
  void PressCollect() { activity_->btnCompound->Press(); }
  bool PacketOpen() const { return panels().m_UIRedPackagePanel->gameObject()->activeSelf(); }
  // The key ends in the scene id given in SetUp, 207; changing one means changing the other.
  int Stored() { return world().prefs().GetInt("activityState207"); }
  const std::shared_ptr<Sprite>& CollectImage() const { return activity_->btnCompound->GetComponent<Image>()->sprite; }

  ActivityMgr* activity_ = nullptr;
};

// With an empty list there is nothing left to win, so showing the panel alone marks the activity
// as over and swaps in the ready sprite. One press then both opens the packet and stores state 1.
TEST_F(ActivityMgrTest, WithNoMiniGameTheCollectButtonOpensTheRedPacketAtOnce) {
  activity_->Show(0, {});
  EXPECT_TRUE(activity_->isPlaying);
  EXPECT_TRUE(activity_->isOver);
  EXPECT_EQ(CollectImage(), activity_->compoundSprites[1]);
  PressCollect();
  RunFor(0.5);
  EXPECT_TRUE(PacketOpen());
  EXPECT_EQ(Stored(), 1);
  EXPECT_EQ(activity_->activityState, 1);
  activity_->HidePanel();
  EXPECT_FALSE(activity_->isPlaying);
}

TEST_F(ActivityMgrTest, TheRewardOpensOnlyOnceEveryListedGameIsWon) {
  std::vector<MiniGameController*> games = {PlaceGame("红包雨游戏", 1006), PlaceGame("拼图游戏", 1009),
                                            PlaceGame("飞刀游戏", 1010)};
  // A fourth prop, carrying the activity's own name. If it were counted as a game, the list would
  // hold four and winning the three real games would not be enough.
  PlaceGame(MiniGameController::kActivityName, 1011);
  ASSERT_EQ(activity_->miniGameList.size(), 3u) << "the activity prop is not one of the games";
  // Two of three games are won before the panel is shown, so the third alone holds the reward
  // back.
  games[0]->gameSucceed = games[1]->gameSucceed = true;
  activity_->Show(0, {});
  EXPECT_FALSE(activity_->isOver);
  EXPECT_EQ(CollectImage(), activity_->compoundSprites[0]);
  auto mark = [&](int i) { return activity_->btnShopList[static_cast<size_t>(i)]->transform().GetChild(1)->gameObject()->activeSelf(); };
  EXPECT_FALSE(mark(0));
  EXPECT_TRUE(mark(2)) << "an open game keeps its mark";
  EXPECT_EQ(activity_->btnShopList[0]->GetComponent<Image>()->color, Vec4(1, 1, 1, 1));
  PressCollect();
  RunFor(0.5);
  EXPECT_FALSE(PacketOpen());
  EXPECT_EQ(Stored(), 0);

  // Stands in for the player finishing the last game: the panel is told which game was current,
  // and SetCurrentGameState records its win. The panel counts as over after the RefreshUI that
  // follows.
  activity_->currentMiniGameController = Ref<MiniGameController>(games[2]);
  activity_->SetCurrentGameState();
  EXPECT_FALSE(games[2]->transform().parent()->gameObject()->activeSelf()) << "the won game's prop goes to sleep";
  activity_->RefreshUI();
  EXPECT_TRUE(activity_->isOver);
  // The packet can be opened again after it is closed, and the stored state stays at 1 instead of
  // counting presses.
  for (int press = 0; press < 2; ++press) {
    PressCollect();
    RunFor(0.5);
    EXPECT_TRUE(PacketOpen()) << "press " << press;
    EXPECT_EQ(Stored(), 1);
    panels().m_UIRedPackagePanel->Hide(0, {});
    RunFor(0.5);
  }
}

}  // namespace
}  // namespace pel
