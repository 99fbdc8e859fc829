/*
 * Checks the red packet game from countdown to result, along with the hiding of the main panel.
 * Packets come from a generator whose pool is filled when a game begins, and a catcher takes those
 * that touch it. A caught coupon is then granted by an answer that arrives some frames later, so
 * tests wait for a log line, a label or the count instead of reading them at once. Tests that need
 * rain on demand begin a game, run past the countdown and put packets straight onto the catcher.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "apps/desktop/GameBots.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/ui/Slider.h"
#include "minigames/ActivityMgr.h"
#include "minigames/MiniGameController.h"
#include "minigames/MiniGamePlayer.h"
#include "minigames/MiniGameRedPackage.h"
#include "minigames/MiniGameRedPackageGenerator.h"
#include "minigames/RedPackageGame.h"
#include "tests/minigames/GameFixture.h"
#include "ui/UIMainPanel.h"
#include "ui/UIPanelMgr.h"

namespace pel {
namespace {

using ::testing::ElementsAre;

constexpr int kRainScene = 204;

class RedPackageGameTest : public test::GameFixture {
 protected:
  void SetUp() override {
    test::GameFixture::SetUp();
    game = RedPackageGame::Instance();
    ASSERT_NE(game, nullptr);
    generator = game->m_RedPackageGenerator.Get();
    catcher = game->m_MiniGamePlayer.Get();
    ASSERT_TRUE(generator && catcher);
  }
  void Begin(std::vector<int> coupons, float duration) {
    Open(*game, std::move(coupons), kRainScene, duration);
    game->btnBegin->Press();
  }
  /// A packet carrying `coupon` put right on the catcher.
  MiniGameRedPackage* Drop(int coupon) {
    MiniGameRedPackage* packet = generator->Spawn();
    // The packet takes the catcher's current x, so the two overlap without waiting for a fall. A
    // test must still run some frames for the contact to be noticed.
    packet->GetComponent<RectTransform>()->anchoredPosition = {catcher->rect->anchoredPosition.x, -930};
    packet->gameObject()->SetActive(true);
    packet->Init(coupon, kRainScene);
    return packet;
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> shown;
    for (const Ref<Text>& label : catcher->textList) {
      // Labels are kept and reused after they hide, so only the active ones count as shown.
      if (label && label->gameObject()->activeSelf()) shown.push_back(label->text);
    }
    return shown;
  }
  std::string Result() const { return game->resultText->text; }

  RedPackageGame* game = nullptr;
  MiniGameRedPackageGenerator* generator = nullptr;
  MiniGamePlayer* catcher = nullptr;
};

TEST_F(RedPackageGameTest, AGameAndTheActivityPanelHideTheMainPanelAndClosingThemBringsItBack) {
  GameObject& main = At("MainPanel");
  ASSERT_TRUE(main.activeSelf());
  Open(*game, {1006}, kRainScene, 20);
  Run(0.5);
  EXPECT_FALSE(main.activeSelf()) << "the entry screen hides the main panel";
  game->btnClose1->Press();
  Run(0.5);
  EXPECT_TRUE(main.activeSelf());
  ui_->m_UIPanelMgr->m_MainPanel->OnBtnMiniGameClick();
  Run(0.5);
  EXPECT_TRUE(ActivityMgr::Instance()->isPlaying);
  EXPECT_FALSE(main.activeSelf()) << "so does the activity panel";
  ActivityMgr::Instance()->HidePanel();
  Run(0.5);
  EXPECT_TRUE(main.activeSelf());
}

// The pool size grows by about three entries a second plus one: 20 s gives 61 and 10 s gives 31.
// Half a second gives 2, so the third coupon finds no place, while a zero or negative duration
// gives an empty pool.
TEST_F(RedPackageGameTest, ThePoolHoldsOneEntryPerIntervalCouponsFirst) {
  struct Case {
    float duration;
    size_t size;
    std::vector<int> head;
  };
  const std::vector<int> coupons = {1006, 1007, 1008};
  for (const Case& c : {Case{20, 61, {1006, 1007, 1008, -1}}, Case{10, 31, {1006, 1007, 1008, -1}},
                        Case{0.5f, 2, {1006, 1007}}, Case{0, 0, {}}, Case{-5, 0, {}}}) {
    Begin(coupons, c.duration);
    const std::vector<int>& pool = generator->m_redPackageList;
    // This has to stop the test on a mismatch, because std::equal below reads as many pool entries
    // as the head has and doesn't check where the pool ends.
    ASSERT_EQ(pool.size(), c.size) << c.duration << " s";
    EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), pool.begin())) << c.duration << " s";
    // The entries left after the coupons are blanks marked -1: 61 - 3 = 58 for 20 s, and 2 - 2 = 0
    // for half a second.
    EXPECT_EQ(std::count(pool.begin(), pool.end(), -1), static_cast<long>(c.size) - std::min<long>(3, c.size));
    game->GameClose1();
  }
}

TEST_F(RedPackageGameTest, TheCountdownRunsThenTheRainForItsDurationAndTheGameIsWonWithNothingCaught) {
  // The controller sits on a child of the booth, and a win is expected to switch off the whole
  // booth, not just that child.
  GameObject* booth = GameObject::Create("Booth");
  auto* prop = GameObject::Create("红包雨游戏", &booth->transform())->AddComponent<MiniGameController>();
  ActivityMgr::Instance()->currentMiniGameController = Ref<MiniGameController>(prop);
  catcher->rect->anchoredPosition.x = 2000;  // out of the rain's way
  Begin({}, 2);
  const std::string count = "RedPackageGamePanel/GameContent/TimeText";
  EXPECT_TRUE(generator->gameObject()->activeSelf());
  // The count appears about 0.6 s after begin and shows 3, 2 and 1 for a second each, so the rain
  // starts near 3.6 s. The two checks at 0.58 s and 0.62 s bracket the first digit.
  Run(0.58);
  EXPECT_FALSE(Shown(count));
  Run(0.04);
  EXPECT_EQ(game->m_TimeText->text, "3");
  Run(1);
  EXPECT_EQ(game->m_TimeText->text, "2");
  Run(1);
  EXPECT_EQ(game->m_TimeText->text, "1");
  EXPECT_FALSE(game->isRunning);
  Run(1);
  EXPECT_TRUE(game->isRunning);
  EXPECT_FALSE(Shown(count));
  EXPECT_TRUE(Shown("RedPackageGamePanel/GameContent/TimeSlider"));
  Run(1);
  // One of the two seconds of rain has passed, hence a half; the tolerance covers the frames by
  // which the start can be off.
  EXPECT_NEAR(game->m_TimeSlider->value(), 0.5, 0.03);
  EXPECT_FALSE(Shown("RedPackageGamePanel/SuccessEndPanel"));
  Run(1.02);
  EXPECT_TRUE(Shown("RedPackageGamePanel/SuccessEndPanel"));
  EXPECT_FALSE(Shown("RedPackageGamePanel/GameContent"));
  EXPECT_EQ(Result(), "获得0张优惠券");
  EXPECT_TRUE(prop->gameSucceed);
  EXPECT_FALSE(booth->activeSelf());

  for (float duration : {0.0f, -5.0f}) {
    game->GameRePlay();
    game->gameDuration = duration;
    // This is just past the countdown, so a game without a positive duration must end as soon as
    // its rain would start.
    Run(3.62);
    EXPECT_TRUE(Shown("RedPackageGamePanel/SuccessEndPanel")) << duration << " s ends as the rain starts";
    EXPECT_FALSE(game->isBegin);
  }
}

TEST_F(RedPackageGameTest, OnlyPacketsWithACouponAreGrantedAndEachCatchFloatsItsOwnLabel) {
  Begin({}, 20);
  // The countdown takes about 3.6 s, so this lands just inside the rain.
  Run(3.7);
  ASSERT_TRUE(game->isRunning);
  MiniGameRedPackage* blank = Drop(-1);
  MiniGameRedPackage* zero = Drop(0);
  Drop(1006);
  Drop(1007);
  Run(0.04);
  EXPECT_FALSE(blank->gameObject()->activeSelf()) << "caught, whether or not it carried a coupon";
  EXPECT_FALSE(zero->gameObject()->activeSelf());
  // A label can be active before the coupon's name has arrived, so the wait also asks for text
  // longer than one byte. The answers may come in either order, which is why the labels are
  // compared unordered.
  ASSERT_TRUE(RunUntil([&] { return Labels().size() == 2 && Labels()[0].size() > 1 && Labels()[1].size() > 1; }));
  EXPECT_EQ(game->gainCouponCount, 2);
  EXPECT_THAT(Labels(), ::testing::UnorderedElementsAre("+红包雨2元券", "+红包雨5元券"));
  EXPECT_EQ(Logged("领券成功：1006") + Logged("领券成功：1007"), 2);

  Drop(1008);
  ASSERT_TRUE(RunUntil([&] { return game->gainCouponCount == 3; }));
  EXPECT_EQ(catcher->textList.size(), 3u) << "both labels were still floating";
  ASSERT_TRUE(RunUntil([&] { return Labels().empty(); })) << "each label hides a second after its text is set";
  Drop(1001);
  ASSERT_TRUE(RunUntil([&] { return Labels().size() == 1 && Labels()[0].size() > 1; }));
  EXPECT_EQ(catcher->textList.size(), 3u) << "a hidden label is taken again";
  Drop(1006);
  ASSERT_TRUE(RunUntil([&] { return Logged("领券失败：") == 1; })) << "a second grant of the same coupon is refused";
  // The four grants are 1006, 1007, 1008 and 1001; the refused repeat adds nothing.
  EXPECT_EQ(game->gainCouponCount, 4);
}

TEST_F(RedPackageGameTest, CatchesCountOnlyForRedPacketsWhileTheGameHasBegun) {
  MiniGameRedPackage* early = generator->Spawn();
  early->Init(1006, kRainScene);
  // The contact is reported by hand, as no rain is running yet. The coupon id staying in place
  // shows that the packet wasn't taken.
  catcher->OnTriggerEnter2D({early->gameObject(), MiniGameRedPackage::kTag, nullptr, nullptr});
  EXPECT_EQ(early->couponId, 1006) << "not caught before the game begins";
  Begin({}, 20);
  Run(3.7);
  MiniGameRedPackage* stray = Drop(1006);
  stray->gameObject()->SetTag("Knife");
  Run(0.1);
  EXPECT_TRUE(stray->gameObject()->activeSelf()) << "only bodies tagged RedPackage are caught";
}

TEST_F(RedPackageGameTest, TheCatcherFollowsTheFingerWithinABand150PixelsInFromEitherEdge) {
  Begin({}, 20);
  Run(3.7);
  Input& input = world_->input();
  input.TouchDown(0, {540, 100});
  Run(0.02);
  input.TouchMove(0, {560, 100});
  Run(0.02);
  // A move of 20 pixels gives 20 * 60 * 0.02 = 24 units. The next one, of 500 pixels, would lead
  // to 624 and is held at 390; the move back by 1040 would lead to -858 and is held at -390.
  EXPECT_NEAR(catcher->rect->anchoredPosition.x, 20 * 60 * 0.02, 1e-3) << "the finger's movement times 60 times the frame time";
  input.TouchMove(0, {1060, 100});
  Run(0.02);
  EXPECT_FLOAT_EQ(catcher->rect->anchoredPosition.x, 1080 / 2 - 150);
  input.TouchMove(0, {20, 100});
  Run(0.02);
  EXPECT_FLOAT_EQ(catcher->rect->anchoredPosition.x, -(1080 / 2 - 150));
}

TEST_F(RedPackageGameTest, AnAnswerArrivingAfterItsGameEndedChangesNothingInTheNext) {
  Begin({}, 20);
  Run(3.7);
  Drop(1007);
  // One short step is enough for the catch but is meant to end before the grant's answer arrives,
  // so that the answer falls into the next game.
  Run(0.02);
  game->GameEnd();
  EXPECT_EQ(Result(), "获得0张优惠券");
  game->GameRePlay();
  ASSERT_TRUE(RunUntil([&] { return Logged("领券成功：1007") == 1; }));
  EXPECT_EQ(game->gainCouponCount, 0);
  EXPECT_TRUE(Labels().empty());
}

TEST_F(RedPackageGameTest, WalkingAwayStopsTheRainAndTheNextGameRefillsThePool) {
  Begin({1006}, 20);
  Run(5);
  ASSERT_TRUE(generator->canShoot);
  game->GameClose1();
  EXPECT_FALSE(game->isRunning);
  EXPECT_FALSE(generator->canShoot);
  EXPECT_FALSE(Shown("RedPackageGamePanel/GameContent"));
  Begin({1006}, 20);
  EXPECT_EQ(generator->m_redPackageList.size(), 61u);
  // Countdown and rain together take about 23.6 s, so this covers the whole second game.
  Run(24);
  EXPECT_TRUE(Shown("RedPackageGamePanel/SuccessEndPanel"));
}

TEST_F(RedPackageGameTest, TheRainBotCatchesMostCouponsByDraggingTheCatcher) {
  std::vector<int> coupons;
  for (int id = 1001; id <= 1013; ++id) coupons.push_back(id);
  Begin(coupons, 20);
  std::unique_ptr<desktop::GameBot> bot = desktop::MakeGameBot("红包雨游戏", true);
  // Paced near real time, so that grant answers arrive while the rain is on.
  for (int frame = 0; frame < 1200 && !Shown("RedPackageGamePanel/SuccessEndPanel"); ++frame) {
    world_->Tick(kFrame);
    bot->Act(*world_);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(Shown("RedPackageGamePanel/SuccessEndPanel"));
  const int granted = Logged("领券成功：");
  EXPECT_GE(granted, 10) << "left alone, the catcher gets about a third of them";
  // The result text must agree with the number of grants logged, so an answer that came after the
  // end would show up as a difference here.
  EXPECT_EQ(Result(), "获得" + std::to_string(granted) + "张优惠券");
}

}  // namespace
}  // namespace pel
