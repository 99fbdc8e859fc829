/*
 * Keeps the shared category lists in step with this object's enabled state. OnDisable looks in the
 * list of the current navigationCategory, so changing the category while enabled would leave the
 * old entry behind.
 */
#include "navigation/IsNavigationTarget.h"

#include <algorithm>

namespace pel {

Vec3 IsNavigationTarget::position() const {
  const Collider* collider = m_collider.Get();
  return collider ? collider->worldShape().center : transform().position();
}

void IsNavigationTarget::OnEnable() {
  m_collider = GetComponent<Collider>();
  NavigationTargets::Dict& dict = NavigationTargets::NavigationTargetsDict();
  NavigationTargets::TargetList* list = NavigationTargets::Find(navigationCategory);
  // The first target of a category creates its list; OnDisable leaves an emptied list in place for
  // later targets.
  if (!list) list = &dict.emplace_back(navigationCategory, NavigationTargets::TargetList{}).second;
  list->emplace_back(gameObject());
  if (propName.empty()) propName = gameObject()->name();
}

void IsNavigationTarget::OnDisable() {
  NavigationTargets::TargetList* list = NavigationTargets::Find(navigationCategory);
  if (!list) return;
  GameObject* self = gameObject();
  list->erase(std::remove_if(list->begin(), list->end(), [self](const Ref<GameObject>& t) { return t.Get() == self; }),
              list->end());
}

}  // namespace pel
