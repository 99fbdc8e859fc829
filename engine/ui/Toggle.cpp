/*
 * Flips a state, mirrors it in a check mark and keeps it in step with an optional group. Clicks
 * and both setters go through Set, which settles the group first, then the graphic, then the
 * listeners.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/RelativePath.h"
#include "engine/ui/ToggleGroup.h"

namespace pel {

Graphic* Toggle::graphic() const { return FindRelative<Graphic>(*gameObject(), graphicPath); }

ToggleGroup* Toggle::group() const { return FindRelative<ToggleGroup>(*gameObject(), groupPath); }

void Toggle::SetIsOn(bool on) { Set(on, true); }

void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  // An inactive or disabled toggle skips the group rules, just as Toggles() leaves it out.
  ToggleGroup* g = isActiveAndEnabled() ? group() : nullptr;
  if (!on && g && !g->allowSwitchOff && !g->AnyTogglesOn(this)) on = true;
  if (on == isOn_) return;
  // Stored before the others are switched off: without allowSwitchOff, each of them stays on
  // unless AnyTogglesOn finds another one on, which is this one.
  isOn_ = on;
  if (on && g) {
    for (Toggle* other : g->Toggles()) {
      if (other != this && other->isOn()) other->Set(false, notify);
    }
  }
  ShowGraphic();
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
  if (Graphic* check = graphic()) check->SetEnabled(isOn_);
}

void Toggle::OnEnable() { ShowGraphic(); }

void Toggle::Start() { ShowGraphic(); }

void Toggle::OnPointerClick(const PointerEventData& /*event*/) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

}  // namespace pel
