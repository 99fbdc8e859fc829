/*
 * Shows a message without the base animation: Show and Hide switch the object directly, leave
 * isMove alone and do not run the action they are given.
 */
#include "ui/UIToastTips.h"

#include "engine/core/GameObject.h"

namespace pel {

void UIToastTips::Init() {
  UITipsBase::Init();
  Transform* first = transform().GetChild(0);
  text = first ? first->gameObject()->GetComponent<Text>() : nullptr;
}

void UIToastTips::Show(const TipsContent& content, std::function<void()> /*action*/) {
  gameObject()->SetActive(true);
  if (Text* label = text.Get(); label && content) label->text = *content;
  CallLater(kShownSeconds, [this] { Hide({}); });
}

void UIToastTips::Hide(std::function<void()> /*action*/) { gameObject()->SetActive(false); }

}  // namespace pel
