#pragma once
// A scroll view: a content rectangle moved inside a viewport, by dragging or by setting its
// normalised position. Dragging keeps the content covering the viewport (no elastic overshoot).
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

namespace pel {

class RectTransform;
struct Rect;

class ScrollRect : public Behaviour<ScrollRect>, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  /// Whether dragging moves the content along x and along y.
  bool horizontal = true;
  bool vertical = true;
  /// Path from this object to the content rectangle (RelativePath.h); empty: none.
  std::string contentPath;
  /// Path to the viewport rectangle; empty: this object's own rectangle.
  std::string viewportPath;
  /// Called with the normalised position after the content moved.
  UIEvent<Vec2> onValueChanged;

  /// Per axis, 0 when the content's left or bottom edge meets the viewport's and 1 when its
  /// right or top edge does; 0 along an axis where content and viewport are the same size.
  Vec2 normalizedPosition() const;
  /// Moves the content to that position along both axes; (0, 1) shows its top left.
  void SetNormalizedPosition(Vec2 position);

  /// The parts the paths name; null where a path leads nowhere (or the content path is empty).
  RectTransform* content() const;
  RectTransform* viewport() const;

  void OnBeginDrag(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;
  void OnEndDrag(const PointerEventData& event) override;

 private:
  Rect ViewRect() const;
  /// The screen movement that brings the content back to covering the viewport along the axes
  /// that scroll.
  Vec2 Overshoot(const RectTransform& content) const;
  void Move(RectTransform& content, Vec2 screenDelta);

  bool dragging_ = false;
  Vec2 dragStartContent_{0, 0};
  Vec2 dragStartPointer_{0, 0};
};

}  // namespace pel
