/*
 * Loads the packed UI root from its bundle, adds the manager and runs it from the loading screen
 * to a usable main panel. Unlike a hand-built scene, this proves that the packed children carry
 * the names and components the code looks up. Times are counted in frames of 0.02 s, and each step
 * relies on the state the previous one left.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Debug.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UILayoutAssets.h"
#include "tests/support/TestWorld.h"
#include "ui/UIAdvertise.h"
#include "ui/UILoadSliderPanel.h"
#include "ui/UIMainPanel.h"
#include "ui/UIMgr.h"
#include "ui/UIPanelMgr.h"
#include "ui/UITeachPanel.h"
#include "ui/UITipsMgr.h"

namespace pel {
namespace {

using ::testing::ElementsAre;

class UIRootBundleTest : public test::WorldTest {
 protected:
  void SetUp() override {
    test::WorldTest::SetUp();
    listener_ = Debug::AddListener([this](const std::string& message, const std::string&, LogType type) {
      if (type == LogType::Error) errors_.push_back(message);
    });
  }
  void TearDown() override {
    // Removed first, because the listener writes into errors_ of this fixture.
    Debug::RemoveListener(listener_);
    test::WorldTest::TearDown();
  }
  // Returns false for a missing child as well as for an inactive one, so a false result proves
  // little unless the same path has also been seen active. Only the object's own flag is read, not
  // those of its parents.
  bool Active(GameObject& root, const std::string& path) {
    Transform* found = root.transform().Find("Canvas/UI/" + path);
    return found && found->gameObject()->activeSelf();
  }
  int listener_ = 0;
  std::vector<std::string> errors_;
};

TEST_F(UIRootBundleTest, ThePackedUIRootStartsWithTheLoadingScreenAndCompletesIt) {
  RegisterUILayoutAssets();
  std::shared_ptr<AssetBundle> bundle = AssetBundle::LoadFromFile(PELORIN_UI_BUNDLE);
  ASSERT_TRUE(bundle) << PELORIN_UI_BUNDLE;
  std::shared_ptr<GameObject> prefab = bundle->LoadAsset("uimgr");
  ASSERT_TRUE(prefab);
  GameObject& root = *GameObject::Instantiate(*prefab);
  UIMgr& ui = *root.AddComponent<UIMgr>();
  ui.Init();

  ASSERT_TRUE(ui.m_UIPanelMgr && ui.m_UITipsMgr);
  const UIPanelMgr& panels = *ui.m_UIPanelMgr;
  ASSERT_TRUE(panels.m_MainPanel && panels.m_LoadSliderPanel && panels.m_UIAdvertisePanel && panels.m_UITeachPanel);
  EXPECT_EQ(ui.m_UITipsMgr->tips.size(), 12u);
  // The match is exact: the one expected entry is logged for the intro video, and any further
  // error, such as one for a child not found, fails the test.
  EXPECT_THAT(errors_, ElementsAre("视频播放")) << "every child the UI looks for is there";
  EXPECT_TRUE(Active(root, "UIPanelMgr/LoadSliderPanel"));

  UILoadSliderPanel& loading = *panels.m_LoadSliderPanel;
  loading.SetSliderLoadValue(1);
  // 300 frames of 0.02 s make 6 s, so the bar must still be hidden after 299. The 150 frames that
  // follow make the 3 s it needs to fill, again checked one frame before the end.
  Run(299);
  EXPECT_FALSE(Active(root, "UIPanelMgr/LoadSliderPanel/Slider"));
  Run(1);
  EXPECT_TRUE(Active(root, "UIPanelMgr/LoadSliderPanel/Slider")) << "the bar shows at 6 s";
  Run(149);
  EXPECT_TRUE(Active(root, "UIPanelMgr/LoadSliderPanel"));
  Run(1);
  EXPECT_FALSE(Active(root, "UIPanelMgr/LoadSliderPanel")) << "the bar is full at 9 s";
  EXPECT_TRUE(ui.gameIsInit);
  EXPECT_FLOAT_EQ(loading.m_Slider->value(), 1);
  EXPECT_TRUE(Active(root, "UITipsMgr/UIScanTips"));
  EXPECT_EQ(
      root.transform().Find("Canvas/UI/UITipsMgr/UIScanTips/ContentText")->gameObject()->GetComponent<Text>()->text,
      "请移动手机扫描四周，\n发现机场AR新体验！");
  EXPECT_TRUE(Active(root, "UITipsMgr/UIFirstEnterTips"));
  EXPECT_TRUE(Active(root, "UITipsMgr/UISignalTips"));

  // Once the first tips have hidden themselves, the main panel's buttons take taps.
  Run(501);
  // The 501 frames above last 10.02 s, long enough for this tips to have hidden itself.
  EXPECT_FALSE(Active(root, "UITipsMgr/UIFirstEnterTips"));
  Transform* teach = root.transform().Find("Canvas/UI/UIPanelMgr/MainPanel/RightBar/BtnTeach");
  ASSERT_NE(teach, nullptr);
  const Vec2 at = teach->gameObject()->GetComponent<RectTransform>()->worldRect().center();
  // Press and release go into separate frames at the button's centre on screen, so the tap passes
  // through the same input path as a finger.
  world().input().TouchDown(0, at);
  Run(1);
  world().input().TouchUp(0, at);
  Run(1);
  EXPECT_TRUE(panels.m_UITeachPanel->m_visible) << "the teaching panel opens from the main panel";

  // 20 frames last 0.4 s, which gives the show, and later the hide, time to finish before each
  // check.
  ui.m_UITipsMgr->SetGainCouponTipsState(true, "领取成功", {});
  Run(20);
  EXPECT_TRUE(Active(root, "UITipsMgr/UIGainCouponTips"));
  ui.m_UITipsMgr->HideAllTips({});
  Run(20);
  EXPECT_FALSE(Active(root, "UITipsMgr/UIGainCouponTips")) << "its hide animation takes it off the screen";
}

}  // namespace
}  // namespace pel
