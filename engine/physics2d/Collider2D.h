#pragma once
// 2D colliders: boxes and circles in canvas units about the object's position. A collider
// belongs to the Rigidbody2D on its object; one without a body gets a static body of its own.
// A trigger (sensor) reports what enters it and blocks nothing. Disabling removes the shape.
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

class b2Body;
class b2Fixture;

namespace pel {

class GameObject;
class Collider2D;
class Physics2D;
class Rigidbody2D;

/// What a contact or sensor event tells each side about the other.
struct Contact2D {
  GameObject* gameObject = nullptr;
  std::string tag;
  Rigidbody2D* rigidbody = nullptr;
  Collider2D* collider = nullptr;
};

/// Implemented by components that want the contacts of their object's colliders.
class ContactListener2D {
 public:
  virtual ~ContactListener2D() = default;
  virtual void OnCollisionEnter2D(const Contact2D& /*other*/) {}
  virtual void OnTriggerEnter2D(const Contact2D& /*other*/) {}
};

class Collider2D : public Component {
 public:
  bool isTrigger = false;
  /// The shape's centre relative to the object's position, in canvas units.
  Vec2 offset{0, 0};

  /// The shape is made at the next step, from the settings then.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  /// Remakes the shape from changed settings at the next step.
  void Refresh();

  /// Adds or removes the shape at once (the physics and the body call these).
  void Attach();
  void Detach();

 protected:
  Collider2D() = default;
  /// A copy has no shape until it is enabled in the scene.
  Collider2D(const Collider2D& other) : Component(other), isTrigger(other.isTrigger), offset(other.offset) {}
  virtual b2Fixture* MakeFixture(b2Body& body) const = 0;

 private:
  b2Fixture* fixture_ = nullptr;
  /// The static body made for a collider whose object has no Rigidbody2D.
  b2Body* ownBody_ = nullptr;
  std::weak_ptr<Physics2D> physics_;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{100, 100};
  std::shared_ptr<Component> Clone() const override { return std::make_shared<BoxCollider2D>(*this); }

 protected:
  b2Fixture* MakeFixture(b2Body& body) const override;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 50;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<CircleCollider2D>(*this); }

 protected:
  b2Fixture* MakeFixture(b2Body& body) const override;
};

}  // namespace pel
