#pragma once
// The sliding-picture puzzle: the parts of a picture are dealt at random onto fixed slots and
// the player swaps pieces by dragging one onto another until every part sits in its slot.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "minigames/MiniGameBase.h"

namespace pel {

class PuzzleItem;

class PuzzleGame : public MiniGameBase {
 public:
  /// A piece is dropped onto another when the two lie closer than this, in canvas units.
  static constexpr float kPartnerDistance = 125;
  static constexpr double kEndDelay = 0.75;

  static constexpr const char* kGameName = "拼图游戏";

  static PuzzleGame* Instance();

  /// The pieces, "Item0", "Item1", … of the playing field, in that order.
  std::vector<Ref<PuzzleItem>> itemList;
  /// The picture's parts; part k belongs in slot k. Cut from the built-in picture when unset.
  std::vector<std::shared_ptr<Sprite>> sprites;
  /// The dealt part numbers in list order, joined as decimal text.
  std::string m_result;
  Ref<Text> resultText;

  void Awake() override;
  void OnDestroy() override;
  void Init() override;
  void GameBegin() override;
  void GameEnd() override;
  void GameRePlay() override;
  void GameClose2() override;
  /// Every piece back on its own slot.
  void Reset() override;
  /// The drop rule, run when a piece's drag ends.
  void ChangeItemPos(PuzzleItem& item1);
  /// Deals part parts[i] to piece i, each piece on its own slot.
  void DealParts(const std::vector<int>& parts);
  /// True from the win until the next deal.
  bool won() const { return m_won; }
  std::shared_ptr<Component> Clone() const override { return std::make_shared<PuzzleGame>(*this); }

 private:
  void Deal();
  void CheckWin();
  /// Where slot i lies: piece i's authored position.
  std::vector<Vec2> m_slots;
  std::vector<int> m_deal;
  bool m_won = false;
  /// The latest grant; answers to earlier ones are not shown.
  std::shared_ptr<int> m_grant;
};

}  // namespace pel
