/*
 * On start, connects the button on its own object to OnClick, which climbs two levels to the
 * strip's parent and, if a UIMenuButton sits there, triggers its click handler.
 */
#include "ui/UIPhotoButton.h"

#include "engine/core/GameObject.h"

#include "engine/core/Debug.h"
#include "ui/UIMenuButton.h"

namespace pel {

void UIPhotoButton::Start() {
  m_btnPhoto = GetComponent<Button>();
  Ref<UIPhotoButton> self(this);
  if (m_btnPhoto) m_btnPhoto->onClick.AddListener([self] {
    if (self) self->OnClick();
  });
}

void UIPhotoButton::OnClick() {
  Debug::LogError("拍照");
  Transform* strip = transform().parent();
  Transform* menu = strip ? strip->parent() : nullptr;
  if (UIMenuButton* button = menu ? menu->gameObject()->GetComponent<UIMenuButton>() : nullptr) button->OnBtnMenuClick();
}

}  // namespace pel
