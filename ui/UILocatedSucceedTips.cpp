/*
 * Shows by plain activation and hides by deactivation after kShownSeconds; content and callbacks
 * are ignored, so no caller is told of completion.
 */
#include "ui/UILocatedSucceedTips.h"

#include "engine/core/GameObject.h"

namespace pel {

void UILocatedSucceedTips::Show(const TipsContent& /*content*/, std::function<void()> /*action*/) {
  gameObject()->SetActive(true);
  CallLater(kShownSeconds, [this] { Hide({}); });
}

void UILocatedSucceedTips::Hide(std::function<void()> /*action*/) { gameObject()->SetActive(false); }

}  // namespace pel
