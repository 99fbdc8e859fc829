/*
 * Routes clicks and direct presses through one check of IsInteractable.
 */
#include "engine/ui/Button.h"

namespace pel {

void Button::Press() {
  if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData& /*event*/) { Press(); }

}  // namespace pel
