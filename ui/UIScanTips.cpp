/*
 * Shows through the base's animation and starts the hide timer only if ShowAnimated returns true;
 * Hide deactivates the object from the animation's completion callback.
 */
#include "ui/UIScanTips.h"

#include "engine/core/GameObject.h"

namespace pel {

void UIScanTips::Show(const TipsContent& content, std::function<void()> action) {
  if (ShowAnimated(content, std::move(action))) CallLater(kShownSeconds, [this] { Hide({}); });
}

void UIScanTips::Hide(std::function<void()> action) {
  Ref<UIScanTips> self(this);
  HideAnimated([self, action = std::move(action)] {
    if (self) self->gameObject()->SetActive(false);
    if (action) action();
  });
}

}  // namespace pel
