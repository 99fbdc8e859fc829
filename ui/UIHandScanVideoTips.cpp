/*
 * Adds a timed, unanimated hide to the base show; the callback goes to that show, and one given to
 * Hide is dropped.
 */
#include "ui/UIHandScanVideoTips.h"

#include "engine/core/GameObject.h"

namespace pel {

void UIHandScanVideoTips::Show(const TipsContent& content, std::function<void()> action) {
  ShowAnimated(content, std::move(action));
  gameObject()->SetActive(true);
  CallLater(kShownSeconds, [this] { Hide({}); });
}

void UIHandScanVideoTips::Hide(std::function<void()> /*action*/) { gameObject()->SetActive(false); }

}  // namespace pel
