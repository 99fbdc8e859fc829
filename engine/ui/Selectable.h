#pragma once
// Base of the widgets a press can select (buttons, toggles, sliders, input fields). A press
// selects the nearest interactable one above the object hit (see EventSystem).
#include "engine/core/Component.h"

namespace pel {

class Selectable : public Component {
 public:
  /// A widget that is not interactable ignores the pointer and cannot be selected.
  bool interactable = true;

  /// Interactable, enabled and on an active object.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
};

}  // namespace pel
