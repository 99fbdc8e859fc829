#pragma once
// Turns another object to face a point as seen from this one.
#include "engine/core/GameObject.h"

namespace pel {

class LookTowardsTarget : public Behaviour<LookTowardsTarget> {
 public:
  Ref<GameObject> m_TransformToRotate;

  /// Points the rotated object's forward from this object towards `target`, its up along `up`.
  void LookAt(Vec3 target, Vec3 up) {
    if (GameObject* rotated = m_TransformToRotate.Get()) {
      rotated->transform().SetRotation(LookRotation(target - transform().position(), up));
    }
  }
};

}  // namespace pel
