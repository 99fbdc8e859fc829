/*
 * Shows the tips by activating its object and schedules its own Hide after kShownSeconds; content
 * and callbacks are unused.
 */
#include "ui/UIPortraitTips.h"

#include "engine/core/GameObject.h"

namespace pel {

void UIPortraitTips::Show(const TipsContent& /*content*/, std::function<void()> /*action*/) {
  gameObject()->SetActive(true);
  CallLater(kShownSeconds, [this] { Hide({}); });
}

void UIPortraitTips::Hide(std::function<void()> /*action*/) { gameObject()->SetActive(false); }

}  // namespace pel
