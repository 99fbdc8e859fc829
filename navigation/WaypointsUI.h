#pragma once
// The waypoint editor's panel switcher: navigation, edit mode or settings.
#include "engine/core/GameObject.h"

namespace pel {

class WaypointsUI : public Behaviour<WaypointsUI> {
 public:
  enum class UIState { Navigation = 0, EditMode = 1, Settings = 2 };

  Ref<GameObject> m_EditModePanel;
  Ref<GameObject> m_EditModeButton;
  Ref<GameObject> m_SettingsButton;
  Ref<GameObject> m_SettingsPanel;
  UIState m_State = UIState::Navigation;

  /// Shows the navigation state (the stored state stays as it is).
  void Start() override { ChangeState(UIState::Navigation); }
  void ChangeState(UIState state);
  void ToggleEditMode();
  void ToggleSettingsPanel();
};

}  // namespace pel
