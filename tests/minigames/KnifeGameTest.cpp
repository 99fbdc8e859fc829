/*
 * Plays the knife game through its buttons, by hand or with a bot, on a clock the tests drive
 * frame by frame. The fixture opens the game and presses begin, so a test starts in a running
 * round whose first knife appears only after some frames. Throws, pauses and panels follow the
 * driven clock, while coupon grants come from the backend, so tests wait for those with RunUntil
 * in real time.
 */
#include <gtest/gtest.h>

#include "apps/desktop/GameBots.h"
#include "minigames/Circle.h"
#include "minigames/Knife.h"
#include "minigames/KnifeGame.h"
#include "tests/minigames/GameFixture.h"
#include "ui/DrawLineManager.h"

namespace pel {
namespace {

constexpr int kKnifeScene = 206;

class KnifeGameTest : public test::GameFixture {
 protected:
  void SetUp() override {
    test::GameFixture::SetUp();
    game = KnifeGame::Instance();
    ASSERT_NE(game, nullptr);
    Begin();
  }
  // Opening shows the entry screen and only the button starts the round. Also used to enter again
  // after the game was closed.
  void Begin() {
    Open(*game, {1010}, kKnifeScene, 30);
    game->btnBegin->Press();
  }
  Circle& Disc() const { return *game->circle; }
  std::string Counter() const { return Disc().knifeCount->text; }
  int Stuck() const {
    int n = 0;
    // A knife that sticks becomes a child of the disc, which may have other children too, so the
    // tag decides.
    for (int i = 0; i < Disc().transform().childCount(); ++i) n += Disc().transform().GetChild(i)->gameObject()->tag() == "Knife";
    return n;
  }
  /// Plays with the bot until `done`, in frames paced for grant answers; the frame clock then.
  double PlayUntil(desktop::GameBot& bot, const std::function<bool()>& done, double seconds = 30) {
    // The condition is tested before each frame, so nothing moves once it holds. The time is
    // returned even when the seconds run out, so callers check the condition again themselves.
    for (double t = 0; t < seconds && !done(); t += kFrame) {
      world_->Tick(kFrame);
      bot.Act(*world_);
    }
    return Now();
  }
  bool Won() const { return Shown("KnifeGamePanel/SuccessEndPanel"); }
  bool Lost() const { return Shown("KnifeGamePanel/FailedEndPanel"); }

  KnifeGame* game = nullptr;
};

// The second press comes 0.04 s after the throw and must be dropped, not stored: when the next
// knife appears, 0.12 s after the throw, it is still waiting.
TEST_F(KnifeGameTest, APressWithinATenthOfASecondOfAThrowDoesNothing) {
  Run(0.12);
  Knife* first = game->tempKnife.Get();
  ASSERT_NE(first, nullptr);
  game->btnLaunch->Press();
  Run(0.04);
  game->btnLaunch->Press();
  EXPECT_TRUE(first->isFire);
  EXPECT_EQ(game->totalSpawnKnife, 1);
  Run(0.08);
  ASSERT_EQ(game->totalSpawnKnife, 2) << "the next knife is ready 0.1 s after the throw";
  EXPECT_FALSE(game->tempKnife->isFire);
}

TEST_F(KnifeGameTest, TheTenthKnifeStuckWinsAfterAPauseAndGrantsTheCoupons) {
  std::unique_ptr<desktop::GameBot> bot = desktop::MakeGameBot("飞刀游戏", true);
  const double all = PlayUntil(*bot, [&] { return Counter() == "10/10"; });
  ASSERT_EQ(Counter(), "10/10");
  EXPECT_EQ(Stuck(), 10);
  const double shown = PlayUntil(*bot, [&] { return Won(); }, 2);
  // The tolerance is one and a half frames of 20 ms, as both times fall on frame ends.
  EXPECT_NEAR(shown - all, 0.65, 0.03);
  EXPECT_FALSE(Lost());
  EXPECT_EQ(Logged("Success"), 1);
  ASSERT_TRUE(RunUntil([&] { return game->resultText->text == "饮品买一送一"; }));
  game->btnLaunch->Press();
  EXPECT_EQ(game->totalSpawnKnife, 10) << "no eleventh knife";
}

TEST_F(KnifeGameTest, AKnifeStrikingAStuckOneBouncesStopsTheDiscAndLoses) {
  std::unique_ptr<desktop::GameBot> bot = desktop::MakeGameBot("飞刀游戏", false);
  Knife* bounced = nullptr;
  const double at = PlayUntil(*bot, [&] {
    for (int i = 0; i < game->knifeRoot->transform().childCount() && !bounced; ++i) {
      auto* knife = game->knifeRoot->transform().GetChild(i)->gameObject()->GetComponent<Knife>();
      if (knife && knife->isHitted) bounced = knife;
    }
    return bounced != nullptr;
  });
  ASSERT_NE(bounced, nullptr);
  // The plain pointer would dangle once the knife is destroyed; the Ref turns false instead and
  // can be tested.
  Ref<Knife> watched(bounced);
  EXPECT_TRUE(game->isGameOver);
  const float angle = Disc().transform().localEulerAngles().z;
  // The waits straddle the two deadlines: 0.46 and 0.52 s lie round the panel's 0.5 s, and 1.02 s
  // is just past the knife's 1 s.
  Run(0.46);
  EXPECT_FALSE(Lost());
  EXPECT_FLOAT_EQ(Disc().transform().localEulerAngles().z, angle) << "the disc stops";
  Run(0.06);
  EXPECT_TRUE(Lost()) << "the failure panel 0.5 s after the bounce, at " << Now() - at;
  EXPECT_TRUE(watched);
  Run(0.5);
  EXPECT_FALSE(watched) << "the bounced knife is gone 1 s after the bounce";
  EXPECT_EQ(Logged("Failed"), 1);

  game->GameRePlay();
  EXPECT_EQ(game->totalSpawnKnife, 0);
  // The counters reset at once, but the stuck knives need a frame or so to go.
  Run(0.04);
  EXPECT_EQ(Stuck(), 0) << "stuck knives go 0.02 s after the replay";
  EXPECT_EQ(Counter(), "0/10");
  Run(0.08);
  EXPECT_EQ(game->totalSpawnKnife, 1);

  // Lost again, then walked away: the next game takes throws.
  std::unique_ptr<desktop::GameBot> again = desktop::MakeGameBot("飞刀游戏", false);
  PlayUntil(*again, [&] { return Lost(); });
  ASSERT_TRUE(Lost());
  game->GameClose1();
  Begin();
  Run(0.12);
  Knife* next = game->tempKnife.Get();
  ASSERT_NE(next, nullptr);
  game->btnLaunch->Press();
  EXPECT_TRUE(next->isFire);
}

TEST_F(KnifeGameTest, TheResultTextShowsAKnownNameAtOnceAndALaterOneWhenItsQueryAnswers) {
  // Stored beforehand so that 1010 needs no name query; 1011 is left unknown and must be asked
  // for.
  game_->couponDic[1010].couponName = "已知的券";
  game->couponIdList = {1010, 1011};
  game->GameSuccess();
  EXPECT_TRUE(Won());
  ASSERT_TRUE(RunUntil([&] { return !game->resultText->text.empty(); }));
  EXPECT_EQ(game->resultText->text, "已知的券") << "the first name, known, is shown with the answer";
  ASSERT_TRUE(RunUntil([&] { return game->resultText->text == "免税店满500减80"; })) << "the second once queried";
  EXPECT_EQ(Logged("领券成功：1010") + Logged("领券成功：1011"), 2);
}

TEST_F(KnifeGameTest, ARefusalAfterASuccessShowsNothingOfTheEarlierCoupon) {
  game->GameSuccess();
  ASSERT_TRUE(RunUntil([&] { return game->resultText->text == "饮品买一送一"; }));
  game->GameRePlay();
  game->GameSuccess();
  EXPECT_EQ(game->resultText->text, "") << "the panel opens without the earlier game's coupon";
  ASSERT_TRUE(RunUntil([&] { return Logged("领券失败:1010") == 1; })) << "the same user is refused the coupon";
  // Leaves time after the refusal for a late text to show up, if one were coming.
  Run(0.2);
  EXPECT_EQ(game->resultText->text, "");

}

TEST_F(KnifeGameTest, TheEndOfAGameClearsTheDrawingFlagItsEntryScreenSet) {
  auto* drawing = GameObject::Create("DrawLineManager")->AddComponent<DrawLineManager>();
  // Opened again because SetUp's own opening ran before the drawing manager existed, so its flag
  // could not have been set then.
  Open(*game, {1010}, kKnifeScene, 30);
  EXPECT_TRUE(drawing->m_drawOnUI);
  game->btnBegin->Press();
  game->GameSuccess();
  EXPECT_FALSE(drawing->m_drawOnUI);
}

}  // namespace
}  // namespace pel
