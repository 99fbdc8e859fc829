#pragma once
// Puts its object where the AR framework's camera is, after the frame's updates.
#include "engine/core/GameObject.h"

namespace pel {

class ARPoseDriver : public Behaviour<ARPoseDriver> {
 public:
  void LateUpdate() override;
};

}  // namespace pel
