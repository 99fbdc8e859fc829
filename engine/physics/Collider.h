#pragma once
// Colliders: sphere and box volumes on an object, solid or trigger. A box can take its size
// from the object's mesh bounds.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace pel {

/// A collider's volume in world space: a sphere, or an oriented box.
struct WorldShape {
  enum class Kind { Sphere, Box } kind = Kind::Sphere;
  Vec3 center{0, 0, 0};
  float radius = 0;
  /// Box axes (unit length) and half sizes along them.
  Vec3 axes[3] = {vec3::right, vec3::up, vec3::forward};
  Vec3 halfExtents{0, 0, 0};
};

class Collider : public Component {
 public:
  /// A trigger reports bodies entering and leaving it instead of blocking them.
  bool isTrigger = false;

  virtual WorldShape worldShape() const = 0;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider() = default;
  /// A copy is not registered with the physics of the original.
  Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger) {}

 private:
  friend class Physics;
  /// Where the physics keeps this collider's entry; -1 while it has none.
  int physicsSlot_ = -1;
};

class SphereCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  float radius = 0.5f;

  WorldShape worldShape() const override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<SphereCollider>(*this); }
};

class BoxCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};

  /// Takes centre and size from the mesh on this object; false when it has none.
  bool FitToMeshBounds();
  WorldShape worldShape() const override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<BoxCollider>(*this); }
};

/// Marks an object as a moving body: trigger volumes report only pairs in which at least one
/// side has a Rigidbody on its object or an ancestor, so static volumes never report each other.
class Rigidbody : public Behaviour<Rigidbody> {
 public:
  bool isKinematic = true;

  /// Registers the body with the physics: it counts, enabled or not, until it is destroyed.
  void Awake() override;
};

}  // namespace pel
