#pragma once
// Makes another object copy this one's local pose each frame and show and hide with it.
#include "engine/core/GameObject.h"

namespace pel {

class TrackTarget : public Behaviour<TrackTarget> {
 public:
  Ref<GameObject> target;

  void Update() override {
    if (GameObject* follower = target.Get()) {
      follower->transform().SetLocalPosition(transform().localPosition());
      follower->transform().SetLocalRotation(transform().localRotation());
    }
  }
  void OnEnable() override { SetTargetActive(true); }
  void OnDisable() override { SetTargetActive(false); }

 private:
  void SetTargetActive(bool on) {
    if (GameObject* follower = target.Get()) follower->SetActive(on);
  }
};

}  // namespace pel
