#pragma once
// The older destination panel: one button per navigation target, and its own stop button.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace pel {

class UINavigation : public Behaviour<UINavigation> {
 public:
  /// The button template: the child "NavigationTargetButton".
  Ref<GameObject> m_ButtonTemplate;
  Ref<RectTransform> connentRoot;
  Ref<Button> btnStopNavigation;
  Ref<GameObject> navigationPanel;
  Ref<GameObject> navigationTarget;
  Ref<Button> m_BtnNavigation;
  Ref<Button> m_BtnBack;
  std::vector<Ref<GameObject>> m_Buttons;

  /// The part of `propName` after its last "_" (all of it without one).
  static std::string Label(const std::string& propName);

  void Init();
  void ShowNavigationPanel();
  void HideNavigationPanel();
  void SetNavigationPanelState();
  void SetBtnNavigationState(bool state);
  /// Once: one button per registered target, in the content rectangle sized for the categories.
  void GenerateNavigationTargetButton();
  void SetNavigationTarget(GameObject& target, const std::string& targetName);
  void StopNavigation();
  void DestroyButtons();
  void ScrollToTop();
  void OnDestroy() override;

 private:
  int backListener_ = -1;
  int stopListener_ = -1;
};

}  // namespace pel
