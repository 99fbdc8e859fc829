#pragma once
// Trigger volumes and ray casts over the colliders of the scene (brute force: a floor holds
// a few hundred colliders at most).
#include <cfloat>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

namespace pel {

class GameObject;

struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  Vec3 point{0, 0, 0};
  /// Distance from the ray origin along the (normalised) direction, in world units.
  float distance = 0;
};

class Physics {
 public:
  /// Nearest collider hit by the ray within `maxDistance`; false when nothing is hit.
  /// `direction` need not be unit length; a zero direction hits nothing.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = FLT_MAX,
               bool hitTriggers = true) const;

  /// Step 4 of the frame: enter and leave events for trigger volumes, then pointer-down.
  void Step();

 private:
  friend class Collider;
  void Add(Collider* collider);
  /// Removes the collider; its pairs leave at once (an object going inactive leaves every volume).
  void Remove(Collider* collider);
  void UpdateTriggers();
  void DeliverPointerDown();

  struct Pair {
    Ref<Collider> trigger;
    Ref<Collider> other;
  };
  std::vector<Ref<Collider>> colliders_;
  std::vector<Pair> touching_;
};

/// True when the two world shapes overlap (touching counts).
bool Overlaps(const WorldShape& a, const WorldShape& b);

}  // namespace pel
