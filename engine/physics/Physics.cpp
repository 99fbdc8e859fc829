#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Guarded.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace pel {
namespace {

bool HasBody(const Collider& c) {
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    if (t->gameObject()->GetComponent<Rigidbody>()) return true;
  }
  return false;
}

bool Live(const Ref<Collider>& c) { return c && c->isActiveAndEnabled(); }

/// Tells every live component on `receiver`'s object that `other` entered or left.
void Deliver(Collider& receiver, Collider& other, bool enter) {
  std::vector<Ref<Component>> targets;
  for (const auto& c : receiver.gameObject()->components()) targets.emplace_back(c.get());
  Ref<Collider> otherRef(&other);
  for (auto& target : targets) {
    if (!target || !target->isActiveAndEnabled() || !target->gameObject()->activeInHierarchy() || !otherRef) continue;
    if (enter) {
      Guarded("OnTriggerEnter", [&] { target->OnTriggerEnter(other); });
    } else {
      Guarded("OnTriggerExit", [&] { target->OnTriggerExit(other); });
    }
  }
}

void DeliverPair(Collider& trigger, Collider& other, bool enter) {
  Ref<Collider> otherRef(&other);
  Ref<Collider> triggerRef(&trigger);
  Deliver(trigger, other, enter);
  if (!otherRef || !triggerRef) return;
  // An enter whose pair broke up in the first handler is not told to the other side.
  if (enter && !(Live(otherRef) && Live(triggerRef))) return;
  Deliver(other, trigger, enter);
}

bool SphereBox(const WorldShape& sphere, const WorldShape& box) {
  Vec3 d = sphere.center - box.center;
  Vec3 closest = box.center;
  for (int k = 0; k < 3; ++k) {
    float along = std::clamp(glm::dot(d, box.axes[k]), -box.halfExtents[k], box.halfExtents[k]);
    closest += box.axes[k] * along;
  }
  Vec3 gap = sphere.center - closest;
  return glm::dot(gap, gap) <= sphere.radius * sphere.radius;
}

float Reach(const WorldShape& box, Vec3 axis) {
  float r = 0;
  for (int k = 0; k < 3; ++k) r += box.halfExtents[k] * std::fabs(glm::dot(box.axes[k], axis));
  return r;
}

bool BoxBox(const WorldShape& a, const WorldShape& b) {
  Vec3 d = b.center - a.center;
  auto separated = [&](Vec3 axis) {
    float len = glm::length(axis);
    if (len < 1e-6f) return false;
    axis /= len;
    return std::fabs(glm::dot(d, axis)) > Reach(a, axis) + Reach(b, axis);
  };
  for (int i = 0; i < 3; ++i) {
    if (separated(a.axes[i]) || separated(b.axes[i])) return false;
    for (int j = 0; j < 3; ++j) {
      if (separated(glm::cross(a.axes[i], b.axes[j]))) return false;
    }
  }
  return true;
}

/// Distance along the unit ray to the shape, or a negative value when it misses. A ray that
/// starts inside a volume does not hit it, so a tap from inside a proximity volume reaches what
/// lies within.
float RayDistance(const WorldShape& s, Vec3 origin, Vec3 dir) {
  if (s.kind == WorldShape::Kind::Sphere) {
    Vec3 oc = origin - s.center;
    float b = glm::dot(oc, dir);
    float c = glm::dot(oc, oc) - s.radius * s.radius;
    if (c <= 0) return -1;
    float disc = b * b - c;
    if (b > 0 || disc < 0) return -1;
    return -b - std::sqrt(disc);
  }
  float near = 0;
  float far = FLT_MAX;
  Vec3 rel = origin - s.center;
  for (int k = 0; k < 3; ++k) {
    float o = glm::dot(rel, s.axes[k]);
    float v = glm::dot(dir, s.axes[k]);
    float h = s.halfExtents[k];
    if (std::fabs(v) < 1e-9f) {
      if (std::fabs(o) > h) return -1;
      continue;
    }
    float t1 = (-h - o) / v;
    float t2 = (h - o) / v;
    if (t1 > t2) std::swap(t1, t2);
    near = std::max(near, t1);
    far = std::min(far, t2);
    if (near > far) return -1;
  }
  return near > 0 ? near : -1;
}

}  // namespace

bool Overlaps(const WorldShape& a, const WorldShape& b) {
  using K = WorldShape::Kind;
  if (a.kind == K::Sphere && b.kind == K::Sphere) {
    Vec3 d = a.center - b.center;
    float r = a.radius + b.radius;
    return glm::dot(d, d) <= r * r;
  }
  if (a.kind == K::Sphere) return SphereBox(a, b);
  if (b.kind == K::Sphere) return SphereBox(b, a);
  return BoxBox(a, b);
}

void Physics::Add(Collider* collider) {
  Ref<Collider> ref(collider);
  if (std::find(colliders_.begin(), colliders_.end(), ref) == colliders_.end()) colliders_.push_back(ref);
}

void Physics::Remove(Collider* collider) {
  std::erase_if(colliders_, [&](const Ref<Collider>& c) { return !c || c.Get() == collider; });
  std::vector<Pair> leaving;
  std::erase_if(touching_, [&](const Pair& p) {
    bool involved = p.trigger.Get() == collider || p.other.Get() == collider;
    if (involved) leaving.push_back(p);
    return involved || !p.trigger || !p.other;
  });
  for (auto& p : leaving) {
    if (p.trigger && p.other) DeliverPair(*p.trigger, *p.other, false);
  }
}

void Physics::Step() {
  UpdateTriggers();
  DeliverPointerDown();
}

void Physics::UpdateTriggers() {
  std::erase_if(colliders_, [](const Ref<Collider>& c) { return !c; });
  std::vector<Collider*> live;
  std::vector<WorldShape> shapes;
  for (auto& c : colliders_) {
    if (!Live(c)) continue;
    live.push_back(c.Get());
    shapes.push_back(c->worldShape());
  }
  std::vector<Pair> now;
  for (size_t i = 0; i < live.size(); ++i) {
    for (size_t j = i + 1; j < live.size(); ++j) {
      Collider* a = live[i];
      Collider* b = live[j];
      if (!a->isTrigger && !b->isTrigger) continue;
      if (a->gameObject() == b->gameObject()) continue;
      if (!HasBody(*a) && !HasBody(*b)) continue;
      if (!Overlaps(shapes[i], shapes[j])) continue;
      if (a->isTrigger) {
        now.push_back({Ref<Collider>(a), Ref<Collider>(b)});
      } else {
        now.push_back({Ref<Collider>(b), Ref<Collider>(a)});
      }
    }
  }
  auto contains = [](const std::vector<Pair>& list, const Pair& p) {
    return std::any_of(list.begin(), list.end(), [&](const Pair& q) { return q.trigger == p.trigger && q.other == p.other; });
  };
  std::vector<Pair> entered;
  std::vector<Pair> left;
  for (auto& p : now) {
    if (!contains(touching_, p)) entered.push_back(p);
  }
  for (auto& p : touching_) {
    if (p.trigger && p.other && !contains(now, p)) left.push_back(p);
  }
  // A pair counts as touching from the moment its enter is delivered.
  std::erase_if(now, [&](const Pair& p) { return contains(entered, p); });
  touching_ = now;
  for (auto& p : left) DeliverPair(*p.trigger, *p.other, false);
  for (auto& p : entered) {
    if (!Live(p.trigger) || !Live(p.other)) continue;
    touching_.push_back(p);
    DeliverPair(*p.trigger, *p.other, true);
  }
}

void Physics::DeliverPointerDown() {
  Input& input = World::Get().input();
  if (!input.GetMouseButtonDown(0)) return;
  Camera* camera = Camera::main();
  if (!camera) return;
  Ray ray = camera->ScreenPointToRay(input.mousePosition());
  RaycastHit hit;
  if (!Raycast(ray.origin, ray.direction, hit, camera->farClipPlane)) return;
  std::vector<Ref<Component>> targets;
  for (const auto& c : hit.gameObject->components()) targets.emplace_back(c.get());
  for (auto& target : targets) {
    if (target && target->isActiveAndEnabled()) Guarded("OnMouseDown", [&] { target->OnMouseDown(); });
  }
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers) const {
  float len = glm::length(direction);
  if (len < 1e-12f) return false;
  Vec3 dir = direction / len;
  bool found = false;
  for (const auto& c : colliders_) {
    if (!Live(c) || (c->isTrigger && !hitTriggers)) continue;
    float t = RayDistance(c->worldShape(), origin, dir);
    if (t < 0 || t > maxDistance || (found && t >= hit.distance)) continue;
    found = true;
    hit.collider = c.Get();
    hit.gameObject = c->gameObject();
    hit.distance = t;
    hit.point = origin + dir * t;
  }
  return found;
}

}  // namespace pel
