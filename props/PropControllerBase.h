#pragma once
// Base of every prop behaviour: the content item's data, and waking and sleeping as the user
// comes near and goes away. It sits on the first child of a placed item, the visible prop.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace pel {

class PropControllerBase : public Component {
 public:
  /// The `resourceType` of the item's first resource, or empty; stored only.
  std::string relationValueType;
  /// The item's name: its `sceneDesc` without surrounding blanks.
  std::string propName;
  /// A picture address.
  std::string propIcon;
  /// The item's `num`; stored only (the coupons granted are those of couponList).
  int couponCount = 0;
  int sceneId = 0;
  /// Coupon ids of the item's resources, in order.
  std::vector<int> couponList;

  /// Called once by the content loader after the fields are set.
  virtual void Init() {}
  /// The user came near: the prop wakes.
  virtual void EnterPropArea() { gameObject()->SetActive(true); }
  /// The user went away: the prop sleeps.
  virtual void ExitPropArea() { gameObject()->SetActive(false); }
};

}  // namespace pel
