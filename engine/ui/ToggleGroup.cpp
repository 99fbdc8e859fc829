/*
 * Finds a group's members by searching the scene on each call and resolving each toggle's
 * groupPath, so there is no member list to keep up to date.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Toggle.h"

namespace pel {

std::vector<Toggle*> ToggleGroup::Toggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : GameObject::FindObjectsOfType<Toggle>()) {
    if (t->isActiveAndEnabled() && t->group() == this) out.push_back(t);
  }
  return out;
}

bool ToggleGroup::AnyTogglesOn(const Toggle* except) const {
  for (const Toggle* t : Toggles()) {
    if (t != except && t->isOn()) return true;
  }
  return false;
}

}  // namespace pel
