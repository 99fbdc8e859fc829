#pragma once
// A navigation destination on the map: registered under its category while enabled. Its first
// child is the visible marker, shown while a run leads to it.
#include "engine/physics/Collider.h"
#include "navigation/NavigationTargets.h"
#include "props/PropControllerBase.h"

namespace pel {

class IsNavigationTarget : public PropControllerBase {
 public:
  NavigationCategory navigationCategory = NavigationCategory::Locations;
  /// The object's collision volume, taken when enabled.
  Ref<Collider> m_collider;

  /// The centre of the collision volume in world space (the object's position without one).
  Vec3 position() const;

  void OnEnable() override;
  void OnDisable() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<IsNavigationTarget>(*this); }
};

}  // namespace pel
