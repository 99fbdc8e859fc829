/*
 * Runs a picture puzzle in which dragged pieces trade slots. Init collects the pieces and records
 * their slots, Deal shuffles the part numbers and DealParts hands them out; after each drop
 * ChangeItemPos swaps slot numbers and CheckWin compares them with the deal. itemList and m_deal
 * share the piece's index, while m_slots is looked up by slot number. Init has to run before a
 * game begins, as it fills the lists the other steps work on.
 */
#include "minigames/PuzzleGame.h"

#include "engine/assets/BuiltinResources.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "minigames/ActivityMgr.h"
#include "minigames/MiniGameReward.h"
#include "minigames/PuzzleItem.h"
#include "ui/UIChildren.h"

namespace pel {
namespace {

Ref<PuzzleGame>& InstanceSlot() {
  static Ref<PuzzleGame> instance;
  return instance;
}

/// The built-in picture cut into a square grid of `count` parts, row by row from the top left.
std::vector<std::shared_ptr<Sprite>> CutPicture(size_t count) {
  std::vector<std::shared_ptr<Sprite>> parts;
  std::shared_ptr<Sprite> whole = Sprite::FromTexture(BuiltinTexture("Textures/DefaultTex"));
  if (!whole) return parts;
  // Finds the smallest square that holds all parts: 9 parts give a side of 3, 10 give a side of 4
  // with six cells left over.
  size_t side = 1;
  while (side * side < count) ++side;
  const float w = whole->rect.width / static_cast<float>(side), h = whole->rect.height / static_cast<float>(side);
  for (size_t k = 0; k < count; ++k) {
    auto part = std::make_shared<Sprite>(*whole);
    part->name = "part" + std::to_string(k);
    const float col = static_cast<float>(k % side), row = static_cast<float>(k / side);
    // Sprite rectangles measure y from the bottom, while rows are counted from the top. In a
    // picture 300 high with a side of 3, row 0 starts at y 200 and row 2 at y 0.
    part->rect = {col * w, whole->rect.height - (row + 1) * h, w, h};
    parts.push_back(part);
  }
  return parts;
}

std::string Joined(const std::vector<int>& numbers) {
  std::string text;
  for (int n : numbers) text += std::to_string(n);
  return text;
}

}  // namespace

PuzzleGame* PuzzleGame::Instance() { return InstanceSlot().Get(); }

void PuzzleGame::Awake() {
  UIPanelBase::Awake();
  InstanceSlot() = Ref<PuzzleGame>(this);
}

void PuzzleGame::OnDestroy() {
  // Clears the slot only while it still names this panel, so a newer panel that has registered
  // itself stays reachable.
  if (InstanceSlot().Get() == this) InstanceSlot().Reset();
}

void PuzzleGame::Init() {
  InstanceSlot() = Ref<PuzzleGame>(this);
  MiniGameBase::Init();
  resultText = successEndPanel ? FindInDescendants<Text>(successEndPanel->transform(), "ResultText") : nullptr;
  GameObject* content = gameContent.Get();
  // A repeated Init stops here: collecting again would list each piece twice and could record a
  // swapped piece's position as a slot.
  if (!content || !itemList.empty()) return;
  // The search ends at the first missing number: with Item0, Item1 and Item3 just two pieces are
  // found.
  for (int i = 0; Transform* piece = content->transform().Find("Item" + std::to_string(i)); ++i) {
    auto* item = GetOrAddComponent<PuzzleItem>(*piece->gameObject());
    item->itemIndex = i;
    itemList.emplace_back(item);
    auto* rect = piece->gameObject()->GetComponent<RectTransform>();
    // A piece without a rectangle still adds an entry, which keeps m_slots in step with itemList.
    m_slots.push_back(rect ? rect->anchoredPosition : Vec2{0, 0});
  }
  if (sprites.empty()) sprites = CutPicture(itemList.size());
}

void PuzzleGame::GameBegin() {
  MiniGameBase::GameBegin();
  // A game closed by walking away leaves its pieces swapped.
  Reset();
  Deal();
}

void PuzzleGame::Deal() {
  std::vector<int> remaining, parts;
  for (size_t k = 0; k < itemList.size(); ++k) remaining.push_back(static_cast<int>(k));
  while (!remaining.empty()) {
    // `pick` is used as an index, so it must stay below the list's size. Each pick is removed from
    // the list, so every part is dealt exactly once.
    const int pick = Random::Range(0, static_cast<int>(remaining.size()));
    parts.push_back(remaining[static_cast<size_t>(pick)]);
    remaining.erase(remaining.begin() + pick);
  }
  DealParts(parts);
}

void PuzzleGame::DealParts(const std::vector<int>& parts) {
  m_won = false;
  m_deal = parts;
  m_result = Joined(parts);
  for (size_t i = 0; i < itemList.size() && i < parts.size(); ++i) {
    const int k = parts[i];
    const bool known = k >= 0 && k < static_cast<int>(sprites.size());
    if (PuzzleItem* item = itemList[i].Get()) item->Init(static_cast<int>(i), known ? sprites[static_cast<size_t>(k)] : nullptr, k);
  }
  Debug::LogError("----" + m_result);
}

void PuzzleGame::ChangeItemPos(PuzzleItem& item1) {
  // Drops between the win and the next deal are ignored, so one deal cannot be granted twice.
  if (m_won) return;
  const Vec2 at = item1.rect ? item1.rect->anchoredPosition : Vec2{0, 0};
  PuzzleItem* partner = nullptr;
  for (const Ref<PuzzleItem>& ref : itemList) {
    PuzzleItem* other = ref.Get();
    if (!other || other == &item1 || !other->rect) continue;
    // When several pieces lie within reach, the last one in list order becomes the partner, not
    // the nearest.
    if (glm::distance(other->rect->anchoredPosition, at) < kPartnerDistance) partner = other;
  }
  // Pieces glide to their slots, not to where a glide happened to be, so none is left between slots.
  if (partner) {
    std::swap(item1.itemIndex, partner->itemIndex);
    // The partner drops to the resting order at once, while the dragged piece keeps its higher
    // order until its glide ends and so passes above it.
    partner->SetDrawOrder(PuzzleItem::kRestingOrder);
    partner->MoveTo(m_slots[static_cast<size_t>(partner->itemIndex)]);
  }
  // Without a partner itemIndex is unchanged, and the piece glides back to the slot it came from.
  item1.MoveTo(m_slots[static_cast<size_t>(item1.itemIndex)]);
  CheckWin();
}

// Piece i shows part m_deal[i], and part k belongs in slot k, so the game is won when each piece's
// slot equals its part. With the deal [2, 0, 1] the slots start as [0, 1, 2]; swapping pieces 0
// and 2 gives [2, 1, 0], then swapping pieces 1 and 2 gives [2, 0, 1], a win.
void PuzzleGame::CheckWin() {
  std::vector<int> slots;
  for (const Ref<PuzzleItem>& item : itemList) slots.push_back(item ? item->itemIndex : -1);
  Debug::LogError(Joined(slots));
  // Element by element: joined text reads [1, 10] and [11, 0] alike.
  if (slots != m_deal) return;
  m_won = true;
  Debug::LogError("GameOver");
  if (ActivityMgr* activity = ActivityMgr::Instance()) activity->SetCurrentGameState();
  GrantAndShowResult(kGameName, sceneId, couponIdList, resultText, m_grant);
  CallLater(kEndDelay, [this] { GameEnd(); });
}

void PuzzleGame::GameEnd() {
  MiniGameBase::GameEnd();
  if (GameObject* panel = successEndPanel.Get()) panel->SetActive(true);
}

void PuzzleGame::Reset() {
  for (size_t i = 0; i < itemList.size(); ++i) {
    PuzzleItem* item = itemList[i].Get();
    if (!item) continue;
    item->itemIndex = static_cast<int>(i);
    // A glide still under way must be stopped, or the piece's Update would pull it off its slot
    // towards the old target.
    item->move = false;
    item->SetDrawOrder(PuzzleItem::kRestingOrder);
    if (item->rect) item->rect->anchoredPosition = m_slots[i];
  }
}

void PuzzleGame::GameRePlay() {
  MiniGameBase::GameRePlay();
  // Dealing renumbers the pieces but does not move them, so they have to be back on their own
  // slots first.
  Reset();
  Deal();
}

void PuzzleGame::GameClose2() {
  MiniGameBase::GameClose2();
  Reset();
}

}  // namespace pel
