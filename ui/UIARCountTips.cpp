/*
 * Fills a label with the given count, activates the tips and queues their deactivation. Neither
 * Show nor Hide calls the action passed in.
 */
#include "ui/UIARCountTips.h"

#include "engine/core/GameObject.h"

namespace pel {

void UIARCountTips::Show(const TipsContent& content, std::function<void()> /*action*/) {
  if (m_isShow) return;
  m_isShow = true;
  gameObject()->SetActive(true);
  if (Text* label = CountText()) label->text = "附件发现了" + content.value_or("") + "个AR内容。";
  CallLater(kShownSeconds, [this] { gameObject()->SetActive(false); });
}

void UIARCountTips::Hide(std::function<void()> /*action*/) {
  m_isShow = false;
  gameObject()->SetActive(false);
}

Text* UIARCountTips::CountText() const {
  // An assigned label wins; the search among the children is only the fallback.
  if (Text* content = m_ContentText.Get()) return content;
  return gameObject()->GetComponentInChildren<Text>(true);
}

}  // namespace pel
