#pragma once
// A thrown knife: waits kinematic at the launch point, flies up when thrown, sticks in the disc
// or bounces off a knife already stuck there.
#include "engine/core/Component.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace pel {

class Knife : public Behaviour<Knife>, public ContactListener2D {
 public:
  static constexpr const char* kTag = "Knife";

  /// The strength of the throw, kilogram metres per second.
  float speed = 1;
  bool isFire = false;
  bool isHitted = false;
  Ref<Rigidbody2D> rb;

  void Start() override;
  void ThrowKnife();
  void DestroyMe();
  /// Starts the lost game on this knife.
  void GameOver();
  void OnCollisionEnter2D(const Contact2D& other) override;

 private:
  void BounceOff();
};

}  // namespace pel
