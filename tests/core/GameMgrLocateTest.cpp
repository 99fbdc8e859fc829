/*
 * Drives the game manager's AR locating on a simulated frame clock and checks the signal level,
 * the located events and the tips that follow. A fix enters through MapLocateSucceed or the Space
 * key. The level climbs with accepted fixes and decays in silence until a loss is raised. The
 * fixture records each located event as (second, lost), so a test can compare when something
 * happened as well as what the UI shows. Times are compared in rounded whole seconds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/GlobalDataTools.h"
#include "minigames/ActivityMgr.h"
#include "tests/support/ModuleTest.h"
#include "ui/UIARCountTips.h"
#include "ui/UIFirstEnterTips.h"
#include "ui/UIHandScanVideoTips.h"
#include "ui/UILocatedSucceedTips.h"
#include "ui/UIMgr.h"
#include "ui/UISignalTips.h"

namespace pel {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

class GameMgrLocateTest : public test::ModuleTest {
 protected:
  // The base set-up must run first, because the lines after it already use game_. The listener
  // goes in before any test body runs, so located_ holds every event a test causes.
  void SetUp() override {
    test::ModuleTest::SetUp();
    // The count that the count tips must show in their text after the first fix.
    game_->m_arCount = 4;
    game_->MapLocatedEvent.AddListener([this](bool lost) { located_.push_back({Seconds(), lost}); });
  }
  /// Whole seconds since `from`, to keep the table of levels readable.
  int Seconds(double from = 0) const { return static_cast<int>(std::lround(world_->time().time() - from)); }
  /// Runs until `seconds` of frame clock from `from`, noting each level change as (second, level).
  std::vector<std::pair<int, int>> Levels(double from, double seconds) {
    // Steps one frame at a time, so a change is dated to the frame in which it shows. The level on
    // entry is not reported, only departures from it. `from` may lie in the past: the end is
    // counted from it, not from the call.
    std::vector<std::pair<int, int>> seen;
    int level = game_->signalIndex;
    while (Now() < from + seconds) {
      Run(1, kFrame);
      if (game_->signalIndex != level) seen.emplace_back(Seconds(from), level = game_->signalIndex);
    }
    return seen;
  }
  bool MapShown() const { return GlobalDataTools::Instance().modleMapMgr->activeSelf(); }
  GameObject& CountTips() const { return *tips().m_UIARCountTips->gameObject(); }

  std::vector<std::pair<int, bool>> located_;
};

TEST_F(GameMgrLocateTest, FixesClimbOneLevelASecondAndSilenceDecaysToALossAtFortySeconds) {
  const double start = Now();
  for (int fix = 0; fix < 5; ++fix) {
    game_->MapLocateSucceed();
    if (fix == 0) {
      EXPECT_TRUE(CountTips().activeSelf());
      EXPECT_EQ(tips().m_UIARCountTips->m_ContentText->text, "附件发现了4个AR内容。");
      EXPECT_TRUE(tips().m_UILocatedSucceedTips->gameObject()->activeSelf());
    }
    RunFor(0.5);
    game_->MapLocateSucceed();  // too soon after the last one: ignored
    // The five rounds give levels 1, 2, 3, 3, 3, since 3 is the ceiling. Had the call half a
    // second in counted, round 0 would already read 2.
    EXPECT_EQ(game_->signalIndex, std::min(fix + 1, 3)) << "after fix " << fix;
    RunFor(0.5);
  }
  EXPECT_TRUE(MapShown());
  // The last accepted fix is the one of round 4, at start + 4, while the clock now stands at start
  // + 5. Levels therefore runs 40 more seconds and stops one second after the loss.
  const double lastFix = start + 4;
  const auto levels = Levels(lastFix, 41);
  // One level goes for each ten silent seconds: 3 to 2 at 10, to 1 at 20, to 0 at 30. The loss
  // itself comes ten seconds later and changes no level, so it is absent here.
  EXPECT_THAT(levels, ElementsAre(Pair(10, 2), Pair(20, 1), Pair(30, 0)));
  EXPECT_FALSE(game_->m_hasLocated);
  EXPECT_FALSE(MapShown());
  EXPECT_TRUE(tips().m_UIFirstEnterTips->gameObject()->activeSelf());
  EXPECT_TRUE(tips().m_UIHandScanVideoTips->gameObject()->activeSelf());
  EXPECT_EQ(tips().m_UIHandScanVideoTips->m_ContentText->text,
            "信号丢失了，请重新扫描一下周边环境，扫描店铺更容易找回信号哦~");
  EXPECT_TRUE(tips().m_UISignalTips->gameObject()->activeSelf()) << "level 0 shows the signal tips";
  ASSERT_EQ(located_.size(), 6u) << "five accepted fixes and one loss";
  EXPECT_EQ(located_.back(), std::make_pair(Seconds() - 1, true)) << "raised at the loss, a second ago";
  EXPECT_EQ(located_.back().first, static_cast<int>(std::lround(lastFix + 40)));

  game_->MapLocateSucceed();
  RunFor(0.4);
  EXPECT_FALSE(tips().m_UIHandScanVideoTips->gameObject()->activeSelf()) << "a new fix hides the loss tips";
  EXPECT_FALSE(tips().m_UISignalTips->gameObject()->activeSelf());
  EXPECT_TRUE(MapShown());
}

TEST_F(GameMgrLocateTest, PausingTheUIDropsTheSignalEvenWithoutAPanelManager) {
  game_->signalIndex = 2;
  // Starting from level 2 makes the drop visible, and the emptied reference proves that the pause
  // does not depend on a panel manager.
  UIMgr::Instance()->m_UIPanelMgr = {};
  UIMgr::Instance()->GameUIPause();
  EXPECT_EQ(game_->signalIndex, 0);
}

TEST_F(GameMgrLocateTest, UnlocatedTheLossRepeatsEveryThirtySecondsUntilAFix) {
  // 95 seconds hold three full periods of 30, and the fourth loss would come only at 120.
  RunFor(95);
  std::vector<int> losses;
  for (const auto& [second, lost] : located_) losses.push_back(second);
  EXPECT_THAT(losses, ElementsAre(30, 60, 90));
  game_->MapLocateSucceed();
  EXPECT_TRUE(MapShown());
  EXPECT_EQ(located_.back(), std::make_pair(95, false));
  EXPECT_TRUE(CountTips().activeSelf()) << "the first fix after a loss shows the count again";
}

TEST_F(GameMgrLocateTest, OnlyFixesAtLevelOneAndAboveHaveTheOneSecondLimit) {
  game_->MapLocateSucceed();
  // Hidden by hand, so that the last check can tell whether a later fix showed the count again.
  CountTips().SetActive(false);
  // Sets the level directly, with no loss raised, so the manager still counts as located.
  game_->signalIndex = 0;
  RunFor(0.2);
  game_->MapLocateSucceed();
  EXPECT_EQ(game_->signalIndex, 1) << "level 0 takes a fix at once";
  RunFor(0.2);
  game_->MapLocateSucceed();
  EXPECT_EQ(game_->signalIndex, 1) << "0.2 s after the last fix, at level 1";
  RunFor(1);
  game_->MapLocateSucceed();
  EXPECT_EQ(game_->signalIndex, 2);
  EXPECT_FALSE(CountTips().activeSelf()) << "a fix while located shows no count";
}

TEST_F(GameMgrLocateTest, TheBackKeyLeavesTheARViewUnlessTheActivityPanelPlays) {
  auto* activity = GameObject::Create("ActivityPanel")->AddComponent<ActivityMgr>();
  activity->Init();
  game_->MapLocateSucceed();
  activity->isPlaying = true;
  world().input().TapKey(Key::Escape);
  Run(2, kFrame);
  EXPECT_TRUE(MapShown());
  activity->isPlaying = false;
  world().input().TapKey(Key::Escape);
  Run(2, kFrame);
  EXPECT_FALSE(MapShown());
  // With a whole second gone since the last fix, the limit between fixes cannot swallow the one
  // from the Space key.
  RunFor(1);
  world().input().TapKey(Key::Space);
  Run(2, kFrame);
  EXPECT_TRUE(MapShown()) << "Space is a test fix";
}

}  // namespace
}  // namespace pel
