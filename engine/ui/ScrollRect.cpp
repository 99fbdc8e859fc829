/*
 * Scrolls by changing the content's anchoredPosition, while positions and limits are worked out
 * from the screen rectangles of content and viewport. ScreenToAnchoredDelta links the two, turning
 * pixels into layout units. A drag runs from OnBeginDrag, which records the starting points,
 * through OnDrag, which places and limits the content, to OnEndDrag. OnDrag and Move both report a
 * movement through onValueChanged.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"
#include "engine/ui/RelativePath.h"

namespace pel {
namespace {

/// Content and viewport sizes closer than this count as equal.
constexpr float kSameSize = 0.001f;

}  // namespace

RectTransform* ScrollRect::content() const { return FindRelative<RectTransform>(*gameObject(), contentPath); }

RectTransform* ScrollRect::viewport() const {
  return viewportPath.empty() ? GetComponent<RectTransform>() : FindRelative<RectTransform>(*gameObject(), viewportPath);
}

Rect ScrollRect::ViewRect() const {
  const RectTransform* view = viewport();
  return view ? view->worldRect() : Rect{};
}

Vec2 ScrollRect::normalizedPosition() const {
  const RectTransform* c = content();
  if (!c) return {0, 0};
  Rect view = ViewRect();
  Rect box = c->worldRect();
  Vec2 out{0, 0};
  for (int i = 0; i < 2; ++i) {
    // The pixels that do not fit: 300 of content in a view of 100 hide 200, and a content edge 50
    // below the view's gives 50 / 200 = 0.25. Nearly equal sizes would divide by almost nothing,
    // so that axis stays 0.
    float hidden = box.size()[i] - view.size()[i];
    if (std::abs(hidden) >= kSameSize) out[i] = (view.min()[i] - box.min()[i]) / hidden;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
  RectTransform* c = content();
  if (!c) return;
  Rect view = ViewRect();
  Rect box = c->worldRect();
  Vec2 move{0, 0};
  for (int i = 0; i < 2; ++i) {
    float hidden = box.size()[i] - view.size()[i];
    // Solves normalizedPosition for the content's edge: 0.25 of 200 hidden pixels puts it 50 below
    // the view's. The position is not clamped here.
    move[i] = view.min()[i] - position[i] * hidden - box.min()[i];
  }
  Move(*c, move);
}

Vec2 ScrollRect::Overshoot(const RectTransform& c) const {
  Rect view = ViewRect();
  Rect box = c.worldRect();
  Vec2 fix{0, 0};
  const bool scrolls[2] = {horizontal, vertical};
  for (int i = 0; i < 2; ++i) {
    if (!scrolls[i]) continue;
    // The content's minimum edge may range from the viewport's (position 0) to where its
    // maximum edge meets the viewport's (position 1).
    float atZero = view.min()[i];
    float atOne = view.max()[i] - box.size()[i];
    // Content smaller than the viewport makes atOne the larger: 60 pixels in a view from 0 to 100
    // may start anywhere from 0 to 40. Ordering the two keeps the bounds valid for clamp.
    float lo = std::min(atZero, atOne);
    float hi = std::max(atZero, atOne);
    fix[i] = std::clamp(box.min()[i], lo, hi) - box.min()[i];
  }
  return fix;
}

void ScrollRect::Move(RectTransform& c, Vec2 screenDelta) {
  if (screenDelta == Vec2(0, 0)) return;
  c.anchoredPosition += c.ScreenToAnchoredDelta(screenDelta);
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnBeginDrag(const PointerEventData& event) {
  const RectTransform* c = content();
  dragging_ = c != nullptr;
  if (!c) return;
  dragStartContent_ = c->anchoredPosition;
  // From where the press began, so the travel that crossed the drag threshold is not lost.
  dragStartPointer_ = event.pressPosition;
}

void ScrollRect::OnDrag(const PointerEventData& event) {
  RectTransform* c = dragging_ ? content() : nullptr;
  if (!c) return;
  Vec2 before = c->anchoredPosition;
  // Measured from the start of the drag, not from the last event, so a limit met on the way leaves
  // no lasting offset.
  Vec2 offset = c->ScreenToAnchoredDelta(event.position - dragStartPointer_);
  c->anchoredPosition = dragStartContent_ + Vec2(horizontal ? offset.x : 0, vertical ? offset.y : 0);
  // Overshoot reads the content's screen rectangle, so the unlimited position has to be stored
  // first.
  c->anchoredPosition += c->ScreenToAnchoredDelta(Overshoot(*c));
  if (c->anchoredPosition != before) onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnEndDrag(const PointerEventData& /*event*/) { dragging_ = false; }

}  // namespace pel
