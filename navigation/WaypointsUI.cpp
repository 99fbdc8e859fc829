/*
 * Switches the waypoint editor between navigation, edit mode and settings: a toggle stores the
 * next state in m_State, then ChangeState shows the matching panel, if any, and keeps both buttons
 * active.
 */
#include "navigation/WaypointsUI.h"

namespace pel {
namespace {

void SetActive(const Ref<GameObject>& object, bool on) {
  if (GameObject* o = object.Get()) o->SetActive(on);
}

}  // namespace

void WaypointsUI::ChangeState(UIState state) {
  if (state != UIState::Navigation && state != UIState::EditMode && state != UIState::Settings) return;
  SetActive(m_SettingsPanel, state == UIState::Settings);
  SetActive(m_EditModePanel, state == UIState::EditMode);
  SetActive(m_EditModeButton, true);
  SetActive(m_SettingsButton, true);
}

// From Settings this goes straight to EditMode; only EditMode itself leads back to Navigation.
void WaypointsUI::ToggleEditMode() {
  m_State = m_State == UIState::EditMode ? UIState::Navigation : UIState::EditMode;
  ChangeState(m_State);
}

void WaypointsUI::ToggleSettingsPanel() {
  m_State = m_State == UIState::Settings ? UIState::Navigation : UIState::Settings;
  ChangeState(m_State);
}

}  // namespace pel
