/*
 * Drives the panels and tips of the UI root on a simulated clock and checks the rules they share.
 * The first test covers binding: which child lands in which slot and in which list. The others
 * cover requests: a show or hide starts a move, the move takes time, and a panel drops a request
 * made meanwhile without calling back. The tests therefore run frames between steps, so that one
 * move ends before the next request. The last test covers the prompt driven by device orientation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/ui/UIRootFixture.h"
#include "ui/UIAdvertise.h"
#include "ui/UIFlightTips.h"
#include "ui/UIGainCouponTips.h"
#include "ui/UILoadSliderPanel.h"
#include "ui/UIMainPanel.h"
#include "ui/UINoCouponTips.h"
#include "ui/UIPortraitTips.h"
#include "ui/UIScanTips.h"
#include "ui/UISignalTips.h"
#include "ui/UITeachPanel.h"

namespace pel {
namespace {

using ::testing::ElementsAre;

// An unbound reference becomes "(none)", so a missing binding reads as a plain mismatch instead of
// a null dereference.
std::vector<std::string> Names(const auto& refs) {
  std::vector<std::string> names;
  for (const auto& ref : refs) names.push_back(ref ? ref->gameObject()->name() : "(none)");
  return names;
}

class UIRegistryTest : public test::UIRootTest {
 protected:
  // Supplies two panels in different ways before Init binds the children: ActivityPanel already
  // carries its component, while UIStorePanel has only a factory registered under its name.
  // UITicketPanel gets neither, which gives the test its unbound slot.
  void BeforeInit() override {
    At("UIPanelMgr/ActivityPanel").AddComponent<test::StandInPanel>();
    UIPanelMgr::RegisterPanel("UIStorePanel",
                              [](GameObject& child) { return child.AddComponent<test::StandInPanel>(); });
  }
};

TEST_F(UIRegistryTest, InitBindsEachSlotToTheChildOfItsName) {
  const UIPanelMgr& p = panels();
  EXPECT_THAT(
      Names(std::vector<Ref<UIPanelBase>>{p.m_AcitvityPanel, p.m_MainPanel, p.m_UIStorePanel, p.m_UIAdvertisePanel,
                                          p.m_LoadSliderPanel, p.m_UITeachPanel}),
      ElementsAre("ActivityPanel", "MainPanel", "UIStorePanel", "UIAdvertisePanel", "LoadSliderPanel", "UITeachPanel"))
      << "an authored panel, a registered one and the panels of this folder";
  EXPECT_FALSE(p.m_UITicketPanel) << "a child whose panel nobody supplies stays unbound";
  EXPECT_THAT(Names(p.m_UIPanelList),
              ElementsAre("ActivityPanel", "UIStorePanel", "UIAdvertisePanel", "LoadSliderPanel", "UITeachPanel"))
      << "every bound panel but the main panel registers, in binding order";
  EXPECT_THAT(Names(tips().tips),
              ElementsAre("UIScanTips", "UIFlightTips", "UIGainCouponTips", "UINoCouponTips", "UIHandScanVideoTips",
                          "UIDaoShiTextureTips", "UIFirstEnterTips", "UISignalTips", "UILocatedSucceedTips",
                          "UIPortraitTips", "UIToastTips", "UIARCountTips"));
  EXPECT_EQ(tips().bg.Get(), &At("UITipsMgr/BG"));
  EXPECT_TRUE(At("UIPanelMgr/LoadSliderPanel").activeSelf()) << "Init shows the loading panel";
}

class UIPanelTest : public test::UIRootTest {};

TEST_F(UIPanelTest, ShowingASecondPanelHidesTheFirstAndEveryTips) {
  FinishLoading();
  RunFor(0.3);
  UIAdvertise& advert = *panels().m_UIAdvertisePanel;
  advert.Show(0, {});
  Run(1, kFrame);
  EXPECT_TRUE(advert.m_visible);
  EXPECT_FALSE(At("UITipsMgr/UIFirstEnterTips").activeSelf());
  EXPECT_FALSE(At("UITipsMgr/UISignalTips").activeSelf());
  RunFor(0.3);
  EXPECT_FALSE(At("UITipsMgr/UIScanTips").activeSelf()) << "the scan tips goes when its hide completes";

  tips().m_UIFlightTips->Show("flight", {});
  // The advert has to be at rest before the tap, because a panel drops a hide that arrives during
  // its own show.
  RunFor(0.4);
  Tap(At("UIPanelMgr/MainPanel/RightBar/BtnTeach"));
  EXPECT_TRUE(panels().m_UITeachPanel->m_visible);
  EXPECT_FALSE(advert.m_visible);
  EXPECT_TRUE(panels().m_MainPanel->m_visible) << "hiding the advert brought the main panel back";
  EXPECT_EQ(At("UITipsMgr/UIFlightTips").GetComponent<Animator>()->currentStateName(), "Hide");
  RunFor(0.4);
  EXPECT_FALSE(advert.gameObject()->activeSelf()) << "the advert goes 0.3 s after its hide";
}

TEST_F(UIPanelTest, HidingAPanelShowsTheMainPanelAndThePanelOpensAgain) {
  FinishLoading();
  UITeachPanel& teach = *panels().m_UITeachPanel;
  UIMainPanel& main = *panels().m_MainPanel;
  EXPECT_TRUE(main.m_visible) << "the authored main panel is up from the start";
  // Puts the main panel down by hand, so that finding it up after the first close can only come
  // from the teaching panel's hide.
  main.m_visible = false;
  main.gameObject()->SetActive(false);
  teach.Show(0, {});
  Run(1, kFrame);
  // The first pass closes the panel opened above. The second reopens it from the main panel, which
  // the first close has brought back.
  for (const char* close : {"BtnClose1", "BtnClose2"}) {
    if (!teach.m_visible) Tap(At("UIPanelMgr/MainPanel/RightBar/BtnTeach"));
    ASSERT_TRUE(teach.m_visible) << close;
    ASSERT_TRUE(teach.gameObject()->activeSelf());
    Tap(At(std::string("UIPanelMgr/UITeachPanel/Pages/") + close));
    EXPECT_FALSE(teach.m_visible) << close;
    EXPECT_FALSE(teach.gameObject()->activeSelf()) << "the teaching panel goes at once";
    EXPECT_TRUE(main.m_visible);
    EXPECT_TRUE(main.gameObject()->activeSelf()) << "hiding a panel shows the main panel";
    RunFor(0.1);
    EXPECT_FALSE(teach.isMove) << "its hide completes although the panel is inactive";
  }
  // No frame runs between these two calls, so even with a wait of 0 the show is still in progress
  // when the hide arrives.
  teach.Show(0, {});
  teach.Hide(0, {});
  EXPECT_TRUE(teach.m_visible);
  EXPECT_TRUE(teach.gameObject()->activeSelf()) << "a hide ignored during the show leaves the panel up";
}

TEST_F(UIPanelTest, APanelCompletesAfterItsWaitAndIgnoresRequestsMeanwhile) {
  UIAdvertise& advert = *panels().m_UIAdvertisePanel;
  int shown = 0, hidden = 0, ignored = 0, ends = 0;
  advert.hideAction = [&] { ++ends; };
  // The show waits 0.5 s: after 0.48 s it is still pending, and the next 0.02 s complete it. The
  // hide sent right behind it must neither take effect nor be queued for later.
  advert.Show(0.5f, [&] { ++shown; });
  advert.Hide(0, [&] { ++ignored; });
  EXPECT_TRUE(advert.isMove);
  RunFor(0.48);
  EXPECT_EQ(shown, 0);
  RunFor(0.02);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(advert.m_visible) << "the hide asked for during the show was dropped";

  advert.Hide(0.2f, [&] { ++hidden; });
  RunFor(0.2);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(ends, 2) << "hideAction runs at the end of the show and of the hide";
  EXPECT_EQ(ignored, 0) << "an ignored request never calls back";
  advert.Hide(0, [&] { ++ignored; });
  RunFor(0.5);
  EXPECT_EQ(ignored, 0) << "hiding a hidden panel does nothing";
}

class UITipsBaseTest : public test::UIRootTest {};

TEST_F(UITipsBaseTest, ATipsShownTwiceWithinItsAnimationShowsOnce) {
  UIFlightTips& flight = *tips().m_UIFlightTips;
  Text& text = *At("UITipsMgr/UIFlightTips/ContentText").GetComponent<Text>();
  int first = 0, second = 0;
  flight.Show("first", [&] { ++first; });
  EXPECT_TRUE(flight.gameObject()->activeSelf());
  RunFor(0.1);
  // Arrives 0.1 s into the first show and is dropped whole, so neither its text nor its callback
  // takes effect even once that show has ended.
  flight.Show("second", [&] { ++second; });
  RunFor(0.3);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(text.text, "first");

  flight.Hide({});
  RunFor(0.3);
  flight.Show({}, {});
  EXPECT_EQ(text.text, "first") << "no content leaves the text as it was";
  EXPECT_FALSE(flight.m_BtnExit) << "a tips without an exit button still shows";
}

TEST_F(UITipsBaseTest, HideAllTipsRunsItsActionAtOnce) {
  tips().SetGainCouponTipsState(true, "coupon", {});
  RunFor(0.4);
  ASSERT_TRUE(tips().bg->activeSelf());
  tips().m_UISignalTips->Show({}, {});
  int done = 0;
  // The action runs before another frame passes, while the coupon tips is still animating away, so
  // it is no sign that the tips have left the screen. The backdrop and the signal tips do go
  // within the call.
  tips().HideAllTips([&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(tips().m_UIGainCouponTips->isMove) << "its hide animation has only begun";
  EXPECT_FALSE(tips().bg->activeSelf());
  EXPECT_FALSE(tips().m_UISignalTips->gameObject()->activeSelf());
}

TEST_F(UITipsBaseTest, TheExitButtonClosesACouponTipsOverTheBackdrop) {
  panels().m_UIAdvertisePanel->Show(0, {});
  Run(1, kFrame);
  int done = 0;
  tips().SetNoCouponTipsState(true, "已领完", [&] { ++done; });
  EXPECT_FALSE(panels().m_UIAdvertisePanel->m_visible) << "a coupon result hides all panels";
  EXPECT_TRUE(tips().bg->activeSelf());
  EXPECT_EQ(At("UITipsMgr/UINoCouponTips/ContentText").GetComponent<Text>()->text, "已领完");
  RunFor(0.3);
  EXPECT_EQ(done, 1);

  Tap(At("UITipsMgr/UINoCouponTips/BtnExit"));
  // The backdrop goes with the tap, while the tips object stays active until its hide animation
  // has played.
  EXPECT_FALSE(tips().bg->activeSelf());
  EXPECT_TRUE(tips().m_UINoCouponTips->gameObject()->activeSelf());
  RunFor(0.3);
  EXPECT_FALSE(tips().m_UINoCouponTips->gameObject()->activeSelf());
}

TEST_F(UITipsBaseTest, ATipsDeactivatedDuringItsAnimationShowsAgain) {
  UISignalTips& signal = *tips().m_UISignalTips;
  signal.Show({}, {});
  RunFor(0.1);
  // Cuts the show off after 0.1 s. If isMove stayed set from it, the next Show would be ignored
  // like a repeated request.
  signal.Hide({});
  RunFor(0.3);
  signal.Show({}, {});
  EXPECT_TRUE(signal.gameObject()->activeSelf());
  EXPECT_TRUE(signal.isMove) << "this show was not ignored";
}

class UIPortraitPromptTest : public test::UIRootTest {
 protected:
  // Adds the tips manager before Init so that its navigation check is replaced in time. The check
  // reads navigating_ on each call, so a test can end navigation later; the ASSERT_EQ below proves
  // that the UI uses this very component.
  void BeforeInit() override {
    tipsMgr_ = At("UITipsMgr").AddComponent<UITipsMgr>();
    tipsMgr_->pathManagerExists = [this] { return navigating_; };
  }
  void Orient(DeviceOrientation orientation) { world().input().SetDeviceOrientation(orientation); }
  bool PromptShown() { return At("UITipsMgr/UIPortraitTips").activeSelf(); }
  UITipsMgr* tipsMgr_ = nullptr;
  bool navigating_ = true;
};

TEST_F(UIPortraitPromptTest, TheUprightPromptAppearsFiveSecondsAfterThePhoneIsLaidFlatOnce) {
  ASSERT_EQ(&tips(), tipsMgr_);
  RunFor(1.0);
  Orient(DeviceOrientation::FaceUp);
  // 4.98 s and then 0.02 s add up to the 5 s limit, which pins the prompt to absent just before it
  // and present at it.
  RunFor(4.98);
  EXPECT_FALSE(PromptShown());
  RunFor(0.02);
  EXPECT_TRUE(PromptShown()) << "5 s after the last upright frame";
  RunFor(5.0);
  EXPECT_FALSE(PromptShown()) << "its automatic hide";
  RunFor(10.0);
  EXPECT_FALSE(PromptShown()) << "once per upright period";

  Orient(DeviceOrientation::Portrait);
  Run(1, kFrame);
  Orient(DeviceOrientation::LandscapeLeft);
  RunFor(5.0);
  EXPECT_TRUE(PromptShown());
  Orient(DeviceOrientation::Portrait);
  Run(1, kFrame);
  EXPECT_FALSE(PromptShown()) << "upright again hides it";

  navigating_ = false;
  Orient(DeviceOrientation::FaceDown);
  // Runs past the 5 s limit, so the prompt is missing because navigation is off and not because
  // the wait was too short.
  RunFor(6.0);
  EXPECT_FALSE(PromptShown()) << "no prompt without navigation";
}

}  // namespace
}  // namespace pel
