#pragma once
// The event system: each frame it reads the pointer from the engine's input (mouse button 0,
// which the first touch also drives), hits the topmost raycast target in draw order and sends
// pointer down, up and click and begin drag, drag and end drag to the nearest object, from the
// one hit upwards, with a live handler (PointerEvents.h). A press selects the nearest
// interactable Selectable above the object hit, or nothing.
//
// A click is a release over the same click handler that the press found. A press becomes a
// drag once the pointer has moved dragThreshold pixels from where it went down. Dragging
// anything but the click handler cancels the click, and an object pressed but not dragged gets
// its pointer up at once.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/ui/DrawOrder.h"
#include "engine/ui/PointerEvents.h"

namespace pel {

class GameObject;

class EventSystem : public Behaviour<EventSystem> {
 public:
  /// Pointer travel, in screen pixels, before a press becomes a drag.
  float dragThreshold = 10;

  EventSystem() = default;
  /// Copies the settings only: presses and the selection belong to the running instance.
  EventSystem(const EventSystem& other);

  /// The event system enabled most recently among those still enabled; null when none. Only
  /// this one reads the pointer.
  static EventSystem* current();

  /// The object of the topmost raycast target at `screenPoint` (pixels from the bottom left);
  /// null when none.
  GameObject* Raycast(Vec2 screenPoint) const;
  /// True when the pointer (mouse, or the first touch) is over a raycast target.
  bool IsPointerOverGameObject() const;
  /// The selected object; null when none (or destroyed).
  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  /// Selects `selected` (null: nothing), held weakly.
  void SetSelectedGameObject(GameObject* selected);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Press {
    bool active = false;
    Vec2 position{0, 0};
    /// The object that got pointer down (or, with no down handler, the click handler).
    Ref<GameObject> pressed;
    Ref<GameObject> clickHandler;
    Ref<GameObject> dragHandler;
    bool eligibleForClick = false;
    bool dragging = false;
  };

  void Begin(Vec2 position);
  void Move(Vec2 position);
  void End(Vec2 position);
  void SelectFor(GameObject* hit);
  PointerEventData EventAt(Vec2 position, GameObject* hit) const;

  Press press_;
  Vec2 lastPosition_{0, 0};
  Ref<GameObject> selected_;
  mutable std::vector<DrawItem> drawItems_;
};

}  // namespace pel
