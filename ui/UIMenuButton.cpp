/*
 * Folds a strip of buttons in and out by changing its width. A click flips the state and picks the
 * target width, and Update closes the gap.
 */
#include "ui/UIMenuButton.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace pel {

void UIMenuButton::Init() {
  m_btnMenu = GetComponent<Button>();
  Ref<UIMenuButton> self(this);
  if (m_btnMenu) m_btnMenu->onClick.AddListener([self] {
    if (self) self->OnBtnMenuClick();
  });
  Transform* strip = transform().GetChild(0);
  m_content = strip ? strip->gameObject()->GetComponent<RectTransform>() : nullptr;
  const int buttons = strip ? strip->childCount() : 0;
  // Three buttons of width 100 give 110 × 3 − 10 = 320, with the spacing of 10 only between
  // buttons.
  m_contentWidth = (childWidth + 10) * static_cast<float>(buttons) - 10;
}

void UIMenuButton::OnBtnMenuClick() {
  m_show = !m_show;
  m_moveWidth = m_show ? m_contentWidth : 0;
  m_tempWidth = m_content ? m_content->sizeDelta.x : 0;
  m_isMoving = true;
}

void UIMenuButton::Update() {
  RectTransform* strip = m_content.Get();
  if (!m_isMoving || !strip) return;
  // The factor is capped at 1 so the width cannot overshoot; at the default moveSpeed of 5 the
  // target is reached in one frame.
  m_tempWidth += (m_moveWidth - m_tempWidth) * std::min(moveSpeed, 1.0f);
  if ((m_show && m_tempWidth >= m_moveWidth) || (!m_show && m_tempWidth <= m_moveWidth)) {
    m_tempWidth = m_moveWidth;
    m_isMoving = false;
  }
  strip->sizeDelta.x = m_tempWidth;
}

}  // namespace pel
