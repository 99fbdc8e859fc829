#include "minigames/PuzzleItem.h"

#include "engine/core/World.h"
#include "minigames/PuzzleGame.h"

namespace pel {

void PuzzleItem::Awake() {
  rect = GetComponent<RectTransform>();
  canvas = GetComponent<Canvas>();
  m_Image = GetComponent<Image>();
  if (Canvas* own = canvas.Get()) own->overrideSorting = true;
}

void PuzzleItem::Init(int value1, std::shared_ptr<Sprite> sprite, int value2) {
  itemIndex = value1;
  if (Image* image = m_Image.Get()) image->sprite = std::move(sprite);
  spriteIndex = value2;
}

void PuzzleItem::MoveTo(Vec2 pos) {
  m_targetPos = pos;
  move = true;
}

void PuzzleItem::SetDrawOrder(int order) {
  if (Canvas* own = canvas.Get()) own->sortingOrder = order;
}

void PuzzleItem::Update() {
  if (!move || !rect) return;
  Vec2& at = rect->anchoredPosition;
  // Covers a share of the remaining way, so the piece slows as it nears: at 0.02 s a frame, 25 *
  // 0.02 = 0.5 halves the gap.
  at += (m_targetPos - at) * (25 * World::Get().time().deltaTime());
  if (glm::distance(at, m_targetPos) > 0.1f) return;
  move = false;
  SetDrawOrder(kRestingOrder);
  at = m_targetPos;
}

void PuzzleItem::OnBeginDrag(const PointerEventData&) {
  SetDrawOrder(kDraggedOrder);
  if (rect) OrginalPos = rect->anchoredPosition;
}

void PuzzleItem::OnDrag(const PointerEventData& event) {
  // The finger's offset from the screen's centre in layout units, so that the piece stays under
  // the finger on any screen, not only one of the layout's reference size.
  if (rect) rect->anchoredPosition = rect->ScreenToAnchoredDelta(event.position - Canvas::screenSize() / 2.0f);
}

void PuzzleItem::OnEndDrag(const PointerEventData&) {
  if (PuzzleGame* game = PuzzleGame::Instance()) game->ChangeItemPos(*this);
}

}  // namespace pel
