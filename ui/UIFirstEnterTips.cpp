/*
 * Finds the button under the first child. A tap on it and the timer started by Show lead to the
 * same immediate Hide, without the base animation.
 */
#include "ui/UIFirstEnterTips.h"

#include "engine/core/GameObject.h"

namespace pel {

void UIFirstEnterTips::Init() {
  UITipsBase::Init();
  Transform* first = transform().GetChild(0);
  m_btn = first ? first->gameObject()->GetComponentInChildren<Button>(true) : nullptr;
  if (Button* button = m_btn.Get()) {
    // The listener holds a Ref, so a tap after the component is gone does nothing.
    Ref<UIFirstEnterTips> self(this);
    button->onClick.AddListener([self] {
      if (self) self->Hide({});
    });
  }
}

void UIFirstEnterTips::Show(const TipsContent& /*content*/, std::function<void()> /*action*/) {
  gameObject()->SetActive(true);
  CallLater(kShownSeconds, [this] { Hide({}); });
}

void UIFirstEnterTips::Hide(std::function<void()> /*action*/) { gameObject()->SetActive(false); }

}  // namespace pel
