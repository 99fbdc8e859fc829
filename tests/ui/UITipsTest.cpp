/*
 * Drives the tips under UITipsMgr on the UI root that the fixture builds, and checks the outcome
 * in the object tree: active flags, text and picture sizes. Time passes only when a test calls
 * RunFor, so timers and hide animations can be checked one 20 ms frame before and at their end.
 * Tips are reached either by object name or through the manager's typed fields. The picture tests
 * also write real files to the resource cache and wait in real time when a load needs it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>

#include "content/ResourceManager.h"
#include "engine/assets/ImageConversion.h"
#include "tests/ui/UIRootFixture.h"
#include "ui/UIARCountTips.h"
#include "ui/UIDaoShiTextureTips.h"
#include "ui/UIFirstEnterTips.h"
#include "ui/UIToastTips.h"

namespace pel {
namespace {

class UITipsTest : public test::UIRootTest {
 protected:
  // Looks the tips up by object name, skipping empty references. ADD_FAILURE does not leave the
  // function and there is no reference to return, so a wrong name aborts the whole test program.
  UITipsBase& TipsNamed(const std::string& name) const {
    for (const Ref<UITipsBase>& tip : tips().tips) {
      if (tip && tip->gameObject()->name() == name) return *tip;
    }
    ADD_FAILURE() << "no tips " << name;
    std::abort();
  }
  bool Shown(const std::string& name) const { return At("UITipsMgr/" + name).activeSelf(); }
  std::string TextOf(const std::string& path) const { return At("UITipsMgr/" + path).GetComponent<Text>()->text; }
};

// Shows every listed tips on its own, directly and not through the manager. A case without a time
// stands for a tips that stays up until something else hides it.
TEST_F(UITipsTest, EachTipsHidesItselfAfterItsOwnTime) {
  struct Case {
    const char* tips;
    std::optional<double> hiddenAfter;
  };
  const Case cases[] = {
      {"UIScanTips", 10.3},  // its hide animates before it deactivates
      {"UISignalTips", 5},         {"UILocatedSucceedTips", 5},    {"UIFirstEnterTips", 5},
      {"UIHandScanVideoTips", 10}, {"UIPortraitTips", 5},          {"UIToastTips", 2},
      {"UIARCountTips", 5},        {"UIFlightTips", std::nullopt}, {"UIGainCouponTips", std::nullopt},
  };
  for (const Case& c : cases) {
    TipsNamed(c.tips).Show("text", {});
    ASSERT_TRUE(Shown(c.tips)) << c.tips;
    // Stops one frame short of the limit: for 5 s this runs 4.98 s, and the single frame after it
    // must hide the tips. Without a limit the two runs add up to 20 s and the tips must still be
    // up.
    RunFor(c.hiddenAfter.value_or(20) - kFrame);
    EXPECT_TRUE(Shown(c.tips)) << c.tips << " is still up one frame before";
    RunFor(kFrame);
    EXPECT_EQ(Shown(c.tips), !c.hiddenAfter) << c.tips;
    // Tips without a timer are still active here, so each case ends by switching its object off
    // before the next one starts.
    TipsNamed(c.tips).gameObject()->SetActive(false);
    RunFor(0.3);
  }
  EXPECT_EQ(TextOf("UIHandScanVideoTips/ContentText"), "text");
}

TEST_F(UITipsTest, ASecondToastReplacesTheTextAndGoesWithTheFirstTimer) {
  UITipsBase& toast = TipsNamed("UIToastTips");
  toast.Show("one", {});
  RunFor(1.0);
  toast.Show("two", {});
  EXPECT_EQ(TextOf("UIToastTips/Text"), "two");
  // The second toast came at 1.0 s, so this reaches 1.98 s on the first toast's clock and the next
  // frame reaches 2 s. A timer restarted by the second toast would keep it up until 3 s.
  RunFor(0.98);
  EXPECT_TRUE(Shown("UIToastTips"));
  RunFor(0.02);
  EXPECT_FALSE(Shown("UIToastTips")) << "2 s after the first toast";
  RunFor(0.5);
  // The third toast appears at 2.5 s. A timer left over from the second would fire at 3 s, but the
  // check at 4 s still finds the toast up, 1.5 s into its own 2 s.
  toast.Show("three", {});
  RunFor(1.5);
  EXPECT_TRUE(Shown("UIToastTips")) << "the second toast's timer went with the tips";
}

TEST_F(UITipsTest, AResultAskedForWhileTheTipsHideShowsWhenTheHideEndsUnlessAHideFollows) {
  int shown = 0;
  tips().SetGainCouponTipsState(true, std::string("one"), {});
  RunFor(0.4);
  tips().SetGainCouponTipsState(true, std::string("two"), [&] { ++shown; });
  // The first 0.3 s cover the hide, after which the new text is up but its callback has not run.
  // The next 0.3 s cover the show, and only then does the count become 1.
  RunFor(0.3);
  ASSERT_TRUE(Shown("UIGainCouponTips")) << "shown again as the hide ends";
  EXPECT_EQ(TextOf("UIGainCouponTips/ContentText"), "two");
  EXPECT_EQ(shown, 0);
  RunFor(0.3);
  EXPECT_EQ(shown, 1) << "its completion runs after its own show";

  tips().SetGainCouponTipsState(true, std::string("three"), [&] { ++shown; });
  // The hide comes before any frame has run, so the request for "three" is dropped as a whole:
  // neither its text nor its callback may appear in the second that follows.
  tips().SetGainCouponTipsState(false, {}, {});
  RunFor(1);
  EXPECT_EQ(TextOf("UIGainCouponTips/ContentText"), "two") << "the later hide wins";
  EXPECT_EQ(shown, 1);
}

TEST_F(UITipsTest, TheARCountIsShownOnceUntilItIsHidden) {
  UIARCountTips& count = *tips().m_UIARCountTips;
  count.Show("12", {});
  EXPECT_EQ(TextOf("UIARCountTips/ContentText"), "附件发现了12个AR内容。");
  RunFor(5.0);
  ASSERT_FALSE(Shown("UIARCountTips"));
  count.Show("13", {});
  EXPECT_FALSE(Shown("UIARCountTips")) << "the automatic hide keeps it from showing again";
  // The tips are already inactive here, yet this call matters: an explicit Hide is what lets the
  // next Show through, while running out of time does not.
  count.Hide({});
  count.Show("14", {});
  EXPECT_TRUE(Shown("UIARCountTips"));
  EXPECT_EQ(TextOf("UIARCountTips/ContentText"), "附件发现了14个AR内容。");
}

TEST_F(UITipsTest, TheFirstEnterButtonHidesItsTips) {
  FinishLoading();
  ASSERT_TRUE(Shown("UIFirstEnterTips"));
  Tap(At("UITipsMgr/UIFirstEnterTips/Panel/BtnOK"));
  EXPECT_FALSE(Shown("UIFirstEnterTips"));
}

class UIGuidePictureTest : public UITipsTest {
 protected:
  /// Puts `bytes` in the cache folder under `name` and returns an address with that file name.
  std::string Cached(const std::string& name, const std::string& bytes) {
    const std::string folder = ResourceManager::Instance()->saveFilePath;
    std::filesystem::create_directories(folder);
    // Folder and name are joined as plain strings, so saveFilePath has to end in a separator. The
    // temporary stream closes at the end of the statement, which puts the bytes on disk before the
    // address is used.
    std::ofstream(folder + name, std::ios::binary) << bytes;
    return "http://127.0.0.1:9/pictures/" + name;
  }
  static std::string Png(int width, int height) { return EncodeToPNG(*Texture::Solid(width, height, 0x3366CCFF)); }
  std::pair<float, float> ShownSize() const {
    Vec2 size = At("UITipsMgr/UIDaoShiTextureTips/RawImage").GetComponent<RectTransform>()->sizeDelta;
    return {size.x, size.y};
  }
};

TEST_F(UIGuidePictureTest, TheFirstGuidePictureIsFittedToTheScreenAndKept) {
  struct Case {
    int width, height;
    std::pair<float, float> shown;
  };
  UIDaoShiTextureTips& guide = *tips().m_UIDaoShiTextureTips;
  // The picture keeps its proportions and grows until one side meets its limit: 1000 x 500 is
  // scaled by 1.04 to the width of 1040, 500 x 1000 by 1.15 to the height of 1150.
  for (Case c : {Case{1000, 500, {1040, 520}}, Case{500, 1000, {575, 1150}}}) {
    // The first picture is kept in defaultTex and shown for later addresses, so it is cleared to
    // make each case load its own file.
    guide.defaultTex = nullptr;
    tips().ShowDaoShiTextureTips(Cached("guide" + std::to_string(c.width) + ".png", Png(c.width, c.height)));
    EXPECT_TRUE(Shown("UIDaoShiTextureTips/RawImage"));
    EXPECT_EQ(ShownSize(), c.shown) << c.width << " x " << c.height;
  }
  tips().ShowDaoShiTextureTips(Cached("other.png", Png(300, 100)));
  EXPECT_EQ(guide.defaultTex->width, 500) << "later addresses show the first picture again";
  EXPECT_EQ(ShownSize(), std::make_pair(575.0f, 1150.0f));

  guide.defaultTex = nullptr;
  world().input().SetScreenSize(540, 1170);
  tips().ShowDaoShiTextureTips(Cached("guide1000h.png", Png(1000, 500)));
  EXPECT_EQ(ShownSize(), std::make_pair(1040.0f, 520.0f)) << "the same in layout units on a screen of half the pixels";

  guide.defaultTex = nullptr;
  tips().ShowDaoShiTextureTips(Cached("broken.png", "not a picture"));
  // The cache's file is fetched again first; the address serves nothing.
  for (int i = 0; i < 200 && !guide.defaultTex; ++i) {
    // Frame time alone gives a fetch no real time to finish, so each turn also sleeps 5 ms. After
    // 200 turns, at least one second, the loop gives up and the assertion below reports it.
    RunFor(0.01);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(guide.defaultTex);
  EXPECT_EQ(guide.defaultTex->name, "Textures/DefaultTex") << "a picture that cannot be read shows the default";
}

}  // namespace
}  // namespace pel
