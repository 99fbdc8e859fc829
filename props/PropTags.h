#pragma once
// What a placed prop model's tag makes of it: each behaviour registers the initialiser of its tag
// before content loads; a tag nobody registered places the model without behaviour.
#include <functional>
#include <string>

#include "backend/BackendRecords.h"
#include "engine/core/GameObject.h"

namespace pel {

class PropControllerBase;

struct PropTag {
  /// Attaches the behaviour to `child` (the instance's first child), after any extra steps of
  /// its tag, and returns it; null leaves the prop without behaviour.
  std::function<PropControllerBase*(GameObject& instance, GameObject& child, const SceneListItem& item)> attach;
  /// The item's resources become the behaviour's coupon list (all tags but "DrawLine").
  bool takesCoupons = true;
};

class PropTags {
 public:
  /// Makes `tag` place its behaviour; a second registration replaces the first.
  static void Register(const std::string& tag, PropTag initialiser);
  /// The initialiser of `tag`, or null.
  static const PropTag* Find(const std::string& tag);
};

}  // namespace pel
