#pragma once
// A fold-out menu: its button opens and closes the strip of buttons that is its first child.
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace pel {

class UIMenuButton : public Behaviour<UIMenuButton> {
 public:
  float moveSpeed = 5;
  /// Width of each button on the strip.
  float childWidth = 100;
  Ref<Button> m_btnMenu;
  Ref<RectTransform> m_content;
  bool m_show = false;
  bool m_isMoving = false;
  /// The open strip's width: (childWidth + 10) × buttons − 10.
  float m_contentWidth = 0;
  float m_moveWidth = 0;
  float m_tempWidth = 0;

  void Start() override { Init(); }
  void Init();
  void OnBtnMenuClick();
  void Update() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIMenuButton>(*this); }
};

}  // namespace pel
