#pragma once
// A 2D body on an object; its colliders are the Collider2D components on the same object.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

class b2Body;

namespace pel {

class Physics2D;

enum class RigidbodyType2D { Static, Kinematic, Dynamic };

class Rigidbody2D : public Behaviour<Rigidbody2D> {
 public:
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float mass = 1;
  float gravityScale = 1;
  /// Keeps the body from turning.
  bool freezeRotation = false;

  void SetBodyType(RigidbodyType2D type);
  /// Canvas units per second.
  Vec2 velocity() const;
  void SetVelocity(Vec2 unitsPerSecond);
  /// Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  void SetFreezeRotation(bool on);
  /// An impulse in kilogram metres per second, at the centre of mass.
  void AddImpulse(Vec2 impulse);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::shared_ptr<Component> Clone() const override;

  /// Makes the solver's body (at Awake, or earlier for a collider that needs it).
  b2Body* EnsureBody();

 private:
  void ApplySettings();
  b2Body* body_ = nullptr;
  std::weak_ptr<Physics2D> physics_;
};

}  // namespace pel
