#pragma once
// What the event system tells the objects under the pointer. A component takes part by
// implementing one of the handler interfaces; the event system finds the nearest object, from
// the one hit upwards, with a live component that does.
#include "engine/math/Math.h"

namespace pel {

class GameObject;

/// The pointer at the moment of an event. Transient: do not keep it beyond the call.
struct PointerEventData {
  /// Where the pointer is now, in screen pixels from the bottom left.
  Vec2 position{0, 0};
  /// Movement since the previous frame, in screen pixels.
  Vec2 delta{0, 0};
  /// Where the pointer went down, in screen pixels.
  Vec2 pressPosition{0, 0};
  /// The topmost raycast target under the pointer now; null when there is none.
  GameObject* hit = nullptr;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  /// The pointer went down over this object or a child without a handler of its own.
  virtual void OnPointerDown(const PointerEventData& event) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  /// The pointer that went down on this object was released, or the press turned into a drag
  /// of another object.
  virtual void OnPointerUp(const PointerEventData& event) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  /// The pointer went down and up over this object, without dragging something else between.
  virtual void OnPointerClick(const PointerEventData& event) = 0;
};

class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  /// A press on this object moved beyond the drag threshold.
  virtual void OnBeginDrag(const PointerEventData& event) = 0;
};

class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  /// The pointer moved during a drag of this object (also in the frame the drag began).
  virtual void OnDrag(const PointerEventData& event) = 0;
};

class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  /// The pointer dragging this object was released.
  virtual void OnEndDrag(const PointerEventData& event) = 0;
};

}  // namespace pel
