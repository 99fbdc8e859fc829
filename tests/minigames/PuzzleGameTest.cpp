/*
 * Checks the picture puzzle by dropping pieces from code, by touch input and through a bot. The
 * fixture opens the game, presses begin and records where each piece lies, so that tests can name
 * slots by index. A test can then fix the deal, which says what part of the picture each piece
 * shows, and read back the slot each piece holds. The puzzle is won when those two lists agree,
 * and the game looks for that when a piece is dropped.
 */
#include <gtest/gtest.h>

#include "apps/desktop/GameBots.h"
#include "minigames/PuzzleGame.h"
#include "minigames/PuzzleItem.h"
#include "tests/minigames/GameFixture.h"

namespace pel {
namespace {

constexpr int kPuzzleScene = 205;
constexpr int kPuzzleCoupon = 1009;

class PuzzleGameTest : public test::GameFixture {
 protected:
  void SetUp() override {
    test::GameFixture::SetUp();
    game = PuzzleGame::Instance();
    ASSERT_NE(game, nullptr);
    Open(*game, {kPuzzleCoupon}, kPuzzleScene, 60);
    game->btnBegin->Press();
    // Piece i still lies on slot i here, so these positions stand for the slots from now on. A
    // later At(i) gives the place piece i has moved to instead.
    for (int i = 0; i < static_cast<int>(game->itemList.size()); ++i) slots_.push_back(At(i));
  }
  PuzzleItem& Piece(int i) const { return *game->itemList[static_cast<size_t>(i)]; }
  Vec2 At(int i) const { return Piece(i).rect->anchoredPosition; }
  /// Drags piece `i` to `to` and lets it go, in code.
  void DropAt(int i, Vec2 to) {
    Piece(i).OnBeginDrag({});
    // The position has to change before OnEndDrag, which picks the swap partner by what lies near
    // the dropped piece.
    Piece(i).rect->anchoredPosition = to;
    Piece(i).OnEndDrag({});
  }
  std::vector<int> Slots() const {
    std::vector<int> slots;
    // Element i is the slot held by piece i, so the result compares directly with a deal.
    for (const auto& item : game->itemList) slots.push_back(item->itemIndex);
    return slots;
  }
  bool Ended() const { return Shown("PuzzleGamePanel/SuccessEndPanel"); }

  PuzzleGame* game = nullptr;
  std::vector<Vec2> slots_;
};

// The slots held go from {0, 1, 2, 3} to {1, 0, 2, 3}, then {3, 0, 2, 1}, then {2, 0, 3, 1}, which
// equals the start of the deal; pieces 4 to 8 are dealt in place.
TEST_F(PuzzleGameTest, SwappingUntilEachPartSitsInItsSlotWinsGrantsAndEndsLater) {
  game->DealParts({2, 0, 3, 1, 4, 5, 6, 7, 8});
  EXPECT_EQ(game->m_result, "203145678");
  // The picture's part 0 is on piece 1, part 1 on piece 3, part 2 on piece 0, part 3 on piece 2.
  DropAt(1, slots_[0]);
  // Partners are found by position, so piece 0 must finish gliding to slot 1 before piece 3 is
  // dropped there.
  Run(0.5);
  EXPECT_FALSE(game->won());
  DropAt(3, slots_[1]);
  Run(0.5);
  DropAt(0, slots_[2]);
  EXPECT_TRUE(game->won());
  EXPECT_EQ(Slots(), (std::vector<int>{2, 0, 3, 1, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Logged("GameOver"), 1);
  const double wonAt = Now();
  Run(0.72);
  EXPECT_FALSE(Ended());
  Run(0.04);
  EXPECT_TRUE(Ended()) << "the success panel shows 0.75 s after the win, at " << Now() - wonAt;
  ASSERT_TRUE(RunUntil([&] { return game->resultText->text == "快餐8折券"; })) << "the granted coupon's name";

  DropAt(4, slots_[5]);
  EXPECT_EQ(Slots()[4], 4) << "a won puzzle ignores drops";
  EXPECT_EQ(Logged("GameOver"), 1);
}

TEST_F(PuzzleGameTest, APieceSwapsWithTheLastPieceWithin125UnitsElseGoesBack) {
  struct Case {
    Vec2 offset;
    std::vector<int> slots;
  };
  for (const Case& c : {Case{{124, 0}, {1, 0, 2, 3, 4, 5, 6, 7, 8}}, Case{{125, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                        Case{{0, -124}, {1, 0, 2, 3, 4, 5, 6, 7, 8}}}) {
    game->GameRePlay();
    // The reversed deal matches none of the slot lists expected below, so no drop here wins and
    // ends the round early.
    game->DealParts({8, 7, 6, 5, 4, 3, 2, 1, 0});
    DropAt(0, slots_[1] + c.offset);
    EXPECT_EQ(Slots(), c.slots) << c.offset.x << ", " << c.offset.y;
    Run(0.5);
    EXPECT_EQ(At(0), slots_[static_cast<size_t>(Piece(0).itemIndex)]) << "the piece glides onto its slot";
    EXPECT_EQ(At(1), slots_[static_cast<size_t>(Piece(1).itemIndex)]);
  }
  // Piece 2 caught between slots: both it and piece 1 lie within reach of the drop.
  game->GameRePlay();
  game->DealParts({8, 7, 6, 5, 4, 3, 2, 1, 0});
  // The drop at +50 is 50 units from piece 1 at +0 and 50 from piece 2 at +100, so distance can't
  // decide between them and list order does.
  Piece(2).rect->anchoredPosition = slots_[1] + Vec2{100, 0};
  DropAt(0, slots_[1] + Vec2{50, 0});
  EXPECT_EQ(Slots()[0], 2) << "the later piece in the list is the partner";
  EXPECT_EQ(Slots()[1], 1);
}

TEST_F(PuzzleGameTest, ASolvedDealWinsAtTheFirstDropEvenBackInPlace) {
  game->DealParts({0, 1, 2, 3, 4, 5, 6, 7, 8});
  // The piece is let go where it already lies, so no swap happens and the win must come from the
  // check made at the drop itself.
  DropAt(4, At(4));
  EXPECT_TRUE(game->won());
}

TEST_F(PuzzleGameTest, AGameClosedByWalkingAwayDealsAgainFromEveryPieceOnItsSlot) {
  DropAt(0, slots_[4]);
  Run(0.5);
  ASSERT_NE(Piece(0).itemIndex, 0);
  game->GameClose1();
  Open(*game, {kPuzzleCoupon}, kPuzzleScene, 60);
  game->btnBegin->Press();
  EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  for (size_t i = 0; i < slots_.size(); ++i) EXPECT_EQ(At(static_cast<int>(i)), slots_[i]) << "piece " << i;
}

TEST_F(PuzzleGameTest, ThePuzzleBotWinsByDraggingOnTheScreen) {
  std::unique_ptr<desktop::GameBot> bot = desktop::MakeGameBot("拼图游戏", true);
  Run(30, [&] {
    if (!Ended()) bot->Act(*world_);
  });
  EXPECT_TRUE(Ended());
  EXPECT_EQ(Logged("GameOver"), 1);
}

TEST_F(PuzzleGameTest, ADraggedPieceStaysUnderTheFingerOnAScreenOfAnotherSize) {
  world_->input().SetScreenSize(540, 1170);
  const Vec2 from = Piece(0).rect->worldRect().center();
  const Vec2 to = Piece(8).rect->worldRect().center();
  Input& input = world_->input();
  input.TouchDown(0, from);
  Run(0.05);
  // Ten small moves act like a real drag. On this screen size, a mix-up of screen pixels and
  // layout units would leave the piece away from the finger.
  for (int step = 1; step <= 10; ++step) {
    input.TouchMove(0, from + (to - from) * (static_cast<float>(step) / 10));
    Run(0.02);
  }
  EXPECT_LT(glm::distance(Piece(0).rect->worldRect().center(), to), 1.0f) << "the piece follows the finger";
  input.TouchUp(0, to);
  Run(0.5);
  EXPECT_EQ(Piece(0).itemIndex, 8) << "dropped onto piece 8 in the far corner, the two swap";
  EXPECT_EQ(Piece(8).itemIndex, 0);
}

/// Eleven pieces: the deal [1, 0, 10, …] and the slots [10, 1, 0, …] join to the same text.
class ElevenPiecePuzzleTest : public PuzzleGameTest {
 protected:
  void BeforeInit(GameObject& root) override {
    Transform& field = *root.transform().Find("Canvas/UI/UIPanelMgr/PuzzleGamePanel/GameContent");
    // The extra pieces must exist before the game is initialised, as the test expects itemList to
    // hold them. They form a fourth row, at x -310 and 0.
    for (int i = 9; i < 11; ++i) {
      GameObject* extra = GameObject::Instantiate(*field.Find("Item8")->gameObject(), &field);
      extra->SetName("Item" + std::to_string(i));
      extra->GetComponent<RectTransform>()->anchoredPosition = {-310.0f + 310.0f * static_cast<float>(i - 9), -620};
    }
  }
};

TEST_F(ElevenPiecePuzzleTest, NumbersJoinedWithoutSeparatorsGiveNoFalseWin) {
  ASSERT_EQ(game->itemList.size(), 11u);
  game->DealParts({1, 0, 10, 2, 3, 4, 5, 6, 7, 8, 9});
  const std::vector<int> slots = {10, 1, 0, 2, 3, 4, 5, 6, 7, 8, 9};
  // Only the indices are set and the pieces stay where they are. Deal and slots both join to
  // "101023456789", though they differ in their first three elements.
  for (size_t i = 0; i < slots.size(); ++i) game->itemList[i]->itemIndex = slots[i];
  DropAt(3, At(3));
  EXPECT_FALSE(game->won()) << "\"1010…\" both ways, yet part 1 is not in slot 1";
}

}  // namespace
}  // namespace pel
