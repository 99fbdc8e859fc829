/*
 * Looks up destination lists in one registry service fetched from the current world.
 */
#include "navigation/NavigationTargets.h"

#include "engine/core/World.h"

namespace pel {
namespace {

struct Registry {
  explicit Registry(World&) {}
  NavigationTargets::Dict dict;
};

}  // namespace

NavigationTargets::Dict& NavigationTargets::NavigationTargetsDict() { return World::Get().Service<Registry>().dict; }

// The pointer aims into the registry's vector, so adding another category may invalidate it.
NavigationTargets::TargetList* NavigationTargets::Find(NavigationCategory category) {
  for (auto& [key, list] : NavigationTargetsDict()) {
    if (key == category) return &list;
  }
  return nullptr;
}

}  // namespace pel
