#pragma once
// The AR view's frame: a top bar with the back button and the signal icon, a right-hand bar of
// feature buttons and a mask over that bar. It is not in the panel list, so hiding all panels
// never hides it.
#include <functional>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/UIPanelBase.h"

namespace pel {

class UIMainPanel : public UIPanelBase {
 public:
  static constexpr int kSignalLevels = 4;

  Ref<Image> m_SignalImage;
  Ref<Button> m_BtnBack;
  Ref<Button> m_BtnMiniGame;
  Ref<Button> m_BtnARContent;
  Ref<Button> m_BtnTeach;
  Ref<Button> m_BtnDrawLine;
  Ref<Button> m_BtnRedPackage;
  /// The panel's third child.
  Ref<GameObject> m_RightBarMask;
  /// Shows the full-screen red packet; set by the red packet props, which build on the UI.
  static inline std::function<void()> showRedPackage;

  /// Looks up the controls, connects the buttons and shows the level-0 icon (without tips); the
  /// panel counts as visible when its object is active.
  void Init() override;
  /// Shows the icon of `value` (0 to 3); below 1 the signal tips show, from 1 they hide.
  void ReFreshSignalIcon(int value);
  /// Moves the top bar and the bar of the AR content button down by `height` layout units,
  /// again on every call.
  void SetBarHeight(float height);
  void SetRightBarState(bool state);
  void SetRightBarMaskState(bool state);
  /// Shows or hides the mini-game button.
  void SetBtnActivityState(bool state);
  void SetBtnDrawLineState(bool state);
  void SetBtnRedPackageState(bool state);
  /// The mini-game button's click: hides all tips and opens the activity panel.
  void OnBtnMiniGameClick();
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIMainPanel>(*this); }

 private:
  Ref<Button> Connect(Transform* bar, const char* name, std::function<void()> onClick);
  bool ShowSignalIcon(int level);
  void OnBtnARContentClick();
  void OnBtnRedPackageClick();
  void OnBtnTeachClick();
  void OnBtnDrawLineClick();
};

}  // namespace pel
