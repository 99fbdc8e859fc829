#pragma once
// The registry of navigation destinations by category, shared by the whole module (one per
// world). Categories keep the order in which their first destination registered.
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"

namespace pel {

class World;

enum class NavigationCategory { People = 0, Locations = 1 };

class NavigationTargets : public Behaviour<NavigationTargets> {
 public:
  using TargetList = std::vector<Ref<GameObject>>;
  using Dict = std::vector<std::pair<NavigationCategory, TargetList>>;

  /// The registry of the running world, made on first use.
  static Dict& NavigationTargetsDict();
  /// The list of `category`, or null when none has registered yet.
  static TargetList* Find(NavigationCategory category);

  /// Read by nothing; an authored setting.
  NavigationCategory navigationCategories = NavigationCategory::Locations;
};

}  // namespace pel
