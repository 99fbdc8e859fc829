/*
 * Turns colliders' local fields into world-space shapes, and enters colliders in the physics when
 * enabled and takes them out when disabled. A Rigidbody is entered in Awake instead, apart from
 * enabling.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"

namespace pel {

void Collider::OnEnable() { World::Get().physics().Add(this); }
void Collider::OnDisable() { World::Get().physics().Remove(this); }
void Rigidbody::Awake() { World::Get().physics().AddBody(this); }

namespace {
Vec3 AbsVec(Vec3 v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
}  // namespace

WorldShape SphereCollider::worldShape() const {
  WorldShape s;
  s.kind = WorldShape::Kind::Sphere;
  s.center = transform().TransformPoint(center);
  Vec3 scale = AbsVec(transform().lossyScale());
  // The largest scale axis keeps the shape a sphere under uneven scaling: radius 0.5 at scale (1,
  // -3, 2) becomes 1.5.
  s.radius = radius * std::max({scale.x, scale.y, scale.z});
  return s;
}

WorldShape BoxCollider::worldShape() const {
  WorldShape s;
  s.kind = WorldShape::Kind::Box;
  s.center = transform().TransformPoint(center);
  Quat r = transform().rotation();
  s.axes[0] = r * vec3::right;
  s.axes[1] = r * vec3::up;
  s.axes[2] = r * vec3::forward;
  // Mirroring must not make a half size negative, or the overlap tests would fail: size 2 at scale
  // -3 gives 3.
  s.halfExtents = AbsVec(size * transform().lossyScale()) * 0.5f;
  return s;
}

bool BoxCollider::FitToMeshBounds() {
  auto* filter = GetComponent<MeshFilter>();
  if (!filter || !filter->mesh) return false;
  center = filter->mesh->bounds.center;
  size = filter->mesh->bounds.size;
  return true;
}

}  // namespace pel
