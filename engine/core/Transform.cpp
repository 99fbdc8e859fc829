/*
 * Stores position, rotation and scale relative to the parent and derives world values from them on
 * demand. The local setters end in MarkDirty, which flags the whole subtree, and
 * localToWorldMatrix() rebuilds a flagged matrix the next time it is read. World setters first
 * convert their argument into the parent's space and then go through the local ones. Moves to
 * another parent go through World, which has to keep its component lists and the lifecycle in
 * step.
 */
#include <algorithm>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace pel {

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return &children_[static_cast<size_t>(index)]->transform_;
}

Transform* Transform::Find(const std::string& path) const {
  const Transform* at = this;
  std::stringstream parts(path);
  std::string name;
  while (std::getline(parts, name, '/')) {
    // Leading, doubled and trailing slashes are skipped, so "/a//b/" finds the same as "a/b".
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (const auto& child : at->children_) {
      if (!child->IsDestroyed() && child->name() == name) {
        next = &child->transform_;
        // The first living child of that name is followed without going back, so a later twin's
        // children are not searched.
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
  const auto* list = parent_ ? &parent_->children_ : (owner_->world_ ? &owner_->world_->roots_ : nullptr);
  if (!list) return 0;
  for (size_t i = 0; i < list->size(); ++i) {
    if ((*list)[i].get() == owner_) return static_cast<int>(i);
  }
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  auto* list = parent_ ? &parent_->children_ : (owner_->world_ ? &owner_->world_->roots_ : nullptr);
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [&](const auto& o) { return o.get() == owner_; });
  if (it == list->end()) return;
  auto self = *it;
  list->erase(it);
  // Clamped after the erase, so the size means the end: moving A in [A, B, C] to 2 leaves [B, C]
  // and inserts at 2, giving [B, C, A].
  index = std::clamp(index, 0, static_cast<int>(list->size()));
  list->insert(list->begin() + index, std::move(self));
  World::Changed(owner_->world_);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  // Read before the move, since all three depend on the old parent.
  Vec3 p = position();
  Quat r = rotation();
  Vec3 s = lossyScale();
  World::Reparent(*owner_, parent);
  if (worldPositionStays) {
    // Uses parent_, not the argument: when World refuses the move, parent_ is unchanged and the
    // old pose is written back.
    Vec3 ps = parent_ ? parent_->lossyScale() : vec3::one;
    SetPositionAndRotation(p, r);
    // A world scale of 6 under a parent scale of 2 becomes 3; an axis where the parent is 0 keeps
    // the world scale instead of dividing by zero.
    SetLocalScale(Vec3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y, ps.z != 0 ? s.z / ps.z : s.z));
  } else {
    MarkDirty();
  }
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(Quat q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}

void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkDirty();
}

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }

Quat Transform::rotation() const {
  Quat r = localRotation_;
  // Multiplies local rotations up the chain rather than reading the matrix, which also holds
  // scale.
  for (const Transform* t = parent_; t; t = t->parent_) r = t->localRotation_ * r;
  return glm::normalize(r);
}

Vec3 Transform::lossyScale() const {
  // The world matrix seen along this object's own axes: exact unless parents shear it.
  Mat3 alongAxes = glm::mat3_cast(glm::inverse(rotation())) * Mat3(localToWorldMatrix());
  return Vec3(alongAxes[0][0], alongAxes[1][1], alongAxes[2][2]);
}

void Transform::SetPosition(Vec3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::forward() const { return rotation() * vec3::forward; }
Vec3 Transform::right() const { return rotation() * vec3::right; }
Vec3 Transform::up() const { return rotation() * vec3::up; }

void Transform::LookAt(Vec3 worldPoint, Vec3 worldUp) {
  SetRotation(LookRotation(worldPoint - position(), worldUp));
}

const Mat4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    Mat4 local = TRS(localPosition_, localRotation_, localScale_);
    // Recursion brings stale ancestors up to date first.
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::TransformPoint(Vec3 local) const { return Vec3(localToWorldMatrix() * Vec4(local, 1)); }
Vec3 Transform::InverseTransformPoint(Vec3 world) const { return Vec3(worldToLocalMatrix() * Vec4(world, 1)); }
Vec3 Transform::TransformDirection(Vec3 local) const { return rotation() * local; }
Vec3 Transform::InverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }

void Transform::MarkDirty() {
  dirty_ = true;
  // Children cache products that include this matrix, so they go stale with it.
  for (const auto& child : children_) child->transform_.MarkDirty();
}

}  // namespace pel
