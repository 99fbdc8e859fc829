#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/GameMgr.h"
#include "engine/core/World.h"
#include "engine/host/HostBridge.h"
#include "tests/support/RecordingHost.h"
#include "tests/ui/UIRootFixture.h"
#include "ui/UIFlightTips.h"
#include "ui/UIMainPanel.h"
#include "ui/UISignalTips.h"
#include "ui/UITeachPanel.h"

namespace pel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UIMainPanelTest : public test::UIRootTest {
 protected:
  // Registers factories before Init binds the children. Without them these three slots would stay
  // unbound and the buttons that open them would have no panel to show.
  void BeforeInit() override {
    for (const char* name : {"ActivityPanel", "UIARContentPanel", "UIDrawLinePanel"}) {
      UIPanelMgr::RegisterPanel(name, [](GameObject& child) { return child.AddComponent<test::StandInPanel>(); });
    }
  }
  GameObject& RightBarButton(const std::string& name) const { return At("UIPanelMgr/MainPanel/RightBar/" + name); }
  UIMainPanel& main() const { return *panels().m_MainPanel; }
  float Y(const std::string& path) const { return At(path).GetComponent<RectTransform>()->anchoredPosition.y; }
};

TEST_F(UIMainPanelTest, TheBackButtonLeavesTheARViewOnceTheLoadingScreenIsGone) {
  world().application().SetPlatform(RuntimePlatform::Android);
  auto host = std::make_shared<test::RecordingHost>();
  SetHost(world(), host);
  GameObject& back = At("UIPanelMgr/MainPanel/TopBar/BtnBack");
  Tap(back);
  // The same tap is made before and after loading, so the empty list proves that the screen blocks
  // it and the later entry that the button works. The message kind is compared literally, spelling
  // included.
  EXPECT_THAT(host->Kinds(), IsEmpty()) << "the loading screen covers the AR view";
  FinishLoading();
  Tap(back);
  EXPECT_THAT(host->Kinds(), ElementsAre("unityCancle"));
}

TEST_F(UIMainPanelTest, FeatureButtonsOpenTheirPanels) {
  struct Case {
    const char* button;
    std::function<UIPanelBase*(UIPanelMgr&)> panel;
  };
  const Case cases[] = {
      {"BtnTeach", [](UIPanelMgr& p) { return p.m_UITeachPanel.Get(); }},
      {"BtnARContent", [](UIPanelMgr& p) { return p.m_UIARContentPanel.Get(); }},
      {"BtnMiniGame", [](UIPanelMgr& p) { return p.m_AcitvityPanel.Get(); }},
  };
  FinishLoading();
  for (const Case& c : cases) {
    // Shown afresh in each pass, since the previous tap hid it; otherwise the check that the
    // button hides the tips would pass without the button doing anything.
    tips().m_UISignalTips->Show({}, {});
    Tap(RightBarButton(c.button));
    UIPanelBase* panel = c.panel(panels());
    ASSERT_NE(panel, nullptr) << c.button;
    EXPECT_TRUE(panel->m_visible) << c.button;
    EXPECT_FALSE(tips().m_UISignalTips->gameObject()->activeSelf()) << c.button << " hides the tips";
    // Takes the panel down and lets its move end, so that the next button is tapped with nothing
    // open over the main panel.
    panel->Hide(0, {});
    RunFor(0.4);
  }
}

TEST_F(UIMainPanelTest, TheRedPacketButtonMasksTheRightBarAndHidesPanelsAndTips) {
  FinishLoading();
  RunFor(0.3);
  Tap(RightBarButton("BtnTeach"));
  tips().m_UIFlightTips->Show({}, {});
  RunFor(0.4);
  Tap(RightBarButton("BtnRedPackage"));
  EXPECT_TRUE(At("UIPanelMgr/MainPanel/RightBarMask").activeSelf());
  EXPECT_FALSE(panels().m_UITeachPanel->m_visible);
  EXPECT_TRUE(tips().m_UIFlightTips->isMove) << "the flight tips is hiding";
  RunFor(0.4);
  Tap(RightBarButton("BtnTeach"));
  EXPECT_FALSE(panels().m_UITeachPanel->m_visible) << "the mask catches taps on the right bar";
}

TEST_F(UIMainPanelTest, TheDrawingButtonOpensTheDrawingPanelOnlyWhenItIsHidden) {
  FinishLoading();
  GameObject& rightBar = At("UIPanelMgr/MainPanel/RightBar");
  Tap(RightBarButton("BtnDrawLine"));
  EXPECT_TRUE(panels().m_UIDrawLinePanel->m_visible);
  EXPECT_FALSE(rightBar.activeSelf());
  // Opening the drawing panel hid the right bar, so it is brought back by hand to make a second
  // tap possible. If that tap ran the opening steps again, the bar would be hidden once more;
  // finding it active shows that the tap was ignored.
  main().SetRightBarState(true);
  RunFor(0.1);
  Tap(RightBarButton("BtnDrawLine"));
  EXPECT_TRUE(rightBar.activeSelf()) << "a second tap while the drawing panel is up does nothing";
  EXPECT_TRUE(panels().m_UIDrawLinePanel->m_visible);
}

TEST_F(UIMainPanelTest, TheSignalIconFollowsTheLevelAndBelowOneShowsTheSignalTips) {
  const Image& icon = *At("UIPanelMgr/MainPanel/TopBar/SignalImage").GetComponent<Image>();
  ASSERT_TRUE(icon.sprite);
  EXPECT_EQ(icon.sprite->name, "Textures/Signal0") << "Init shows level 0";
  EXPECT_FALSE(tips().m_UISignalTips->gameObject()->activeSelf()) << "without the tips";
  struct Case {
    int level;
    bool tipsShown;
  };
  // The order makes each level change the tips: 0 shows it, 3 hides it, 0 shows it again and 1
  // hides it, which puts the limit exactly at 1. The last case leaves Signal1 in place for the
  // check of level 4 below.
  for (Case c : {Case{0, true}, Case{3, false}, Case{0, true}, Case{1, false}}) {
    main().ReFreshSignalIcon(c.level);
    EXPECT_EQ(icon.sprite->name, "Textures/Signal" + std::to_string(c.level));
    EXPECT_EQ(tips().m_UISignalTips->gameObject()->activeSelf(), c.tipsShown) << c.level;
    RunFor(0.3);
  }
  main().ReFreshSignalIcon(4);
  EXPECT_EQ(icon.sprite->name, "Textures/Signal1") << "a level without an icon changes nothing";
}

TEST_F(UIMainPanelTest, PausingTheUIHidesTheContentPanelAndShowsLevelZero) {
  FinishLoading();
  RunFor(0.3);
  // Starts from level 2, so that Signal0 after the pause is a real change and not the icon left by
  // Init.
  main().ReFreshSignalIcon(2);
  Tap(RightBarButton("BtnARContent"));
  Run(1, kFrame);
  ASSERT_TRUE(panels().m_UIARContentPanel->m_visible);
  ui_->GameUIPause();
  EXPECT_FALSE(panels().m_UIARContentPanel->m_visible);
  EXPECT_EQ(At("UIPanelMgr/MainPanel/TopBar/SignalImage").GetComponent<Image>()->sprite->name, "Textures/Signal0");
  EXPECT_TRUE(tips().m_UISignalTips->gameObject()->activeSelf());
}

TEST_F(UIMainPanelTest, EachBarHeightFromTheHostMovesBothBarsDownAgain) {
  GameMgr* game = GameObject::Create("GameMgr")->AddComponent<GameMgr>();
  const float topBar = Y("UIPanelMgr/MainPanel/TopBar");
  const float rightBar = Y("UIPanelMgr/MainPanel/RightBar");
  const float backOnScreen = At("UIPanelMgr/MainPanel/TopBar/BtnBack").GetComponent<RectTransform>()->worldRect().y;
  // Heights add up instead of replacing each other: two messages of 50 lower both bars by 100. The
  // button's rectangle on screen moves by the same 100, and text that does not parse leaves the
  // bars where they are.
  game->SendBarHeightToUnity(R"({"height":50})");
  game->SendBarHeightToUnity(R"({"height":50})");
  EXPECT_FLOAT_EQ(Y("UIPanelMgr/MainPanel/TopBar"), topBar - 100);
  EXPECT_FLOAT_EQ(Y("UIPanelMgr/MainPanel/RightBar"), rightBar - 100);
  EXPECT_FLOAT_EQ(At("UIPanelMgr/MainPanel/TopBar/BtnBack").GetComponent<RectTransform>()->worldRect().y,
                  backOnScreen - 100);
  game->SendBarHeightToUnity("not JSON");
  EXPECT_FLOAT_EQ(Y("UIPanelMgr/MainPanel/TopBar"), topBar - 100);
}

class UIDesktopModeTest : public test::UIRootTest {
 protected:
  // The GameMgr and its flag have to exist before Init, which is when the bars are moved. The
  // expected -50 and 250 mean starting heights of 0 and 300.
  void BeforeInit() override { GameObject::Create("GameMgr")->AddComponent<GameMgr>()->runAtWindow = true; }
};

TEST_F(UIDesktopModeTest, InitMovesTheBarsDownByFiftyInDesktopTestMode) {
  EXPECT_FLOAT_EQ(At("UIPanelMgr/MainPanel/TopBar").GetComponent<RectTransform>()->anchoredPosition.y, -50);
  EXPECT_FLOAT_EQ(At("UIPanelMgr/MainPanel/RightBar").GetComponent<RectTransform>()->anchoredPosition.y, 250);
}

}  // namespace
}  // namespace pel
