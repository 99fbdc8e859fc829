#pragma once
// The content panel: a searchable, filterable list of everything the scene content placed. A tap
// on an entry starts a navigation run to it; while it lasts the panel is away but its stop button
// stays, with the destination's name and the distance left, and arrows at the screen's edges
// point towards the guide character when it is out of view.
#include <string>

#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ui/UIPanelBase.h"

namespace pel {

class ScrollerControl;

enum class SelectState { none = 0, all = 1, target = 2, arObj = 3 };

class UIARContent : public UIPanelBase {
 public:
  static constexpr const char* kDistancePrefix = "距离目的地还有";
  static constexpr const char* kDistanceSuffix = "米";
  /// Show and hide wait this long (s).
  static constexpr float kShowHideSeconds = 0.5f;

  /// Puts this panel's stop and start in the panels' hooks (a plain stop and start of the run
  /// while the panel does not exist).
  static void Register();
  /// The registry's content panel, when it is one.
  static UIARContent* Current();

  Ref<GameObject> selectItem;
  bool isNavigating = false;
  SelectState m_selectState = SelectState::none;
  Ref<ScrollerControl> scrollerControl;
  Ref<Button> m_btnStopNavigation;
  Ref<Text> m_stopNameText;
  Ref<Text> m_stopDistanceText;
  Ref<GameObject> m_Panel;
  Ref<Button> m_BtnBack;
  Ref<Button> m_BtnSearch;
  Ref<InputField> m_inputField;
  Ref<Toggle> m_toggleAll;
  Ref<Toggle> m_toggleTarget;
  Ref<Toggle> m_toggleARObj;
  Ref<Camera> m_camera;
  /// The player object's first two children: the left and the right arrow.
  Ref<GameObject> m_arrowLeft;
  Ref<GameObject> m_arrowRight;

  /// Registers, binds its parts by name (a missing part logs and leaves its feature off), wires
  /// them and switches the All filter on.
  void Init() override;
  void Show(float waitTime, std::function<void()> action) override;
  void Hide(float waitTime, std::function<void()> action) override;
  void ShowPanel();
  void HidePanel();
  void OnBtnBackClick() { Hide(0, {}); }
  void BeginNavigation(GameObject& target, const std::string& targetName);
  /// Ends a moving run (the module's own, once the guide's entrance is over, or one over the
  /// waypoint graph); nothing without one.
  void StopNavigation();
  void SetBtnStopNavigationState(bool visible);
  void SetBtnStopNavigationText(const std::string& targetName);
  void SetNavigationPanelState(bool state);
  void ShowTargetDistance(float dis);
  /// Shows the arrow on the side of the screen where `worldPos` lies out of view.
  void IsInView(Vec3 worldPos);

  void OnToggleAllValueChange(bool on);
  void OnToggleTargetValueChange(bool on);
  void OnToggleARObjValueChange(bool on);
  void OnBtnSearchClick();

  void Update() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIARContent>(*this); }

 private:
  void BindParts();
  void Wire();
  void BindPlayer();
  void Refresh();
};

}  // namespace pel
