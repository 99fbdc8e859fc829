/*
 * Shows through the base's animation, starting the hide timer only if ShowAnimated returns true;
 * Hide skips animation.
 */
#include "ui/UISignalTips.h"

#include "engine/core/GameObject.h"

namespace pel {

void UISignalTips::Show(const TipsContent& content, std::function<void()> action) {
  if (ShowAnimated(content, std::move(action))) CallLater(kShownSeconds, [this] { Hide({}); });
}

void UISignalTips::Hide(std::function<void()> /*action*/) { gameObject()->SetActive(false); }

}  // namespace pel
