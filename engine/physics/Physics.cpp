/*
 * Tells objects about colliders entering and leaving triggers and about pointer presses, once per
 * Step, and answers ray queries; it moves nothing itself. Add and Remove keep entries_ and
 * colliders_ parallel, and each registered collider holds its index in physicsSlot_.
 * UpdateTriggers marks the colliders that belong to bodies, sorts entries by role, finds touching
 * pairs by bounding boxes and then exact shapes, and compares them with touching_ from the step
 * before. Handlers may change the scene, so they are called from copied lists of Refs.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Guarded.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"

namespace pel {
namespace {

bool Live(const Ref<Collider>& c) { return c && c->isActiveAndEnabled(); }

/// Tells every live component on `receiver`'s object that `other` entered or left.
void Deliver(Collider& receiver, Collider& other, bool enter) {
  // The components are copied first, since a handler may add or remove some while the list is
  // walked. Each target, and the other collider, is tested again just before its call.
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
  // The references may no longer be valid after the first handlers, hence the Refs taken above. An
  // exit needs only that both still exist, because a collider being disabled can itself be what
  // ended the pair.
  if (!otherRef || !triggerRef) return;
  // An enter whose pair broke up in the first handler is not told to the other side.
  if (enter && !(Live(otherRef) && Live(triggerRef))) return;
  Deliver(other, trigger, enter);
}

// Finds the box point nearest the sphere's centre by clamping the offset along each box axis. With
// half sizes 1 and a centre 3 along the first axis, that point lies at 1 and the gap is 2, so a
// radius of 2 just touches. A centre inside the box gives a gap of zero.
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

// Half the length of the box's shadow on a unit axis. Half sizes 1 and 2 seen along the diagonal
// between their axes give 0.71 + 1.41 = 2.12.
float Reach(const WorldShape& box, Vec3 axis) {
  float r = 0;
  for (int k = 0; k < 3; ++k) r += box.halfExtents[k] * std::fabs(glm::dot(box.axes[k], axis));
  return r;
}

// Separating-axis test: two boxes are apart exactly when some axis among the three face directions
// of each and the nine cross products of their edges shows a gap between their shadows.
bool BoxBox(const WorldShape& a, const WorldShape& b) {
  Vec3 d = b.center - a.center;
  auto separated = [&](Vec3 axis) {
    float len = glm::length(axis);
    // Parallel edges give a cross product near zero, which has no direction to test; the face axes
    // decide such cases.
    if (len < 1e-6f) return false;
    axis /= len;
    // With reaches of 1 and 1, centres 2.5 apart along the axis are separated, while 2 still
    // counts as touching.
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
    // A positive b means the centre lies behind the ray, and a negative disc that the line passes
    // the sphere by. For a centre 5 ahead and radius 1, b is -5, c is 24 and disc is 1, so the hit
    // is at 5 - 1 = 4.
    if (b > 0 || disc < 0) return -1;
    return -b - std::sqrt(disc);
  }
  // Each pair of faces allows a stretch of the ray, and near and far hold the part common to them
  // all. Starting near at 0 cuts off what lies behind the origin.
  float near = 0;
  float far = FLT_MAX;
  Vec3 rel = origin - s.center;
  for (int k = 0; k < 3; ++k) {
    float o = glm::dot(rel, s.axes[k]);
    float v = glm::dot(dir, s.axes[k]);
    float h = s.halfExtents[k];
    // The ray runs along this pair of faces: it misses if it starts outside them, otherwise they
    // set no limit. This also keeps the division below from a zero divisor.
    if (std::fabs(v) < 1e-9f) {
      if (std::fabs(o) > h) return -1;
      continue;
    }
    // With h = 1, o = -5 and v = 1 the faces are met at 4 and 6. A negative v meets them in the
    // other order, hence the swap.
    float t1 = (-h - o) / v;
    float t2 = (h - o) / v;
    if (t1 > t2) std::swap(t1, t2);
    near = std::max(near, t1);
    far = std::min(far, t2);
    if (near > far) return -1;
  }
  // near is still 0 when the origin is inside the box, which counts as a miss.
  return near > 0 ? near : -1;
}

}  // namespace

bool Overlaps(const WorldShape& a, const WorldShape& b) {
  using K = WorldShape::Kind;
  if (a.kind == K::Sphere && b.kind == K::Sphere) {
    Vec3 d = a.center - b.center;
    float r = a.radius + b.radius;
    // Squares spare the root; radii 1 and 2 with centres 3 apart give 9 <= 9, so mere contact
    // counts.
    return glm::dot(d, d) <= r * r;
  }
  if (a.kind == K::Sphere) return SphereBox(a, b);
  if (b.kind == K::Sphere) return SphereBox(b, a);
  return BoxBox(a, b);
}

// A collider already registered is left alone. It must be owned by a shared_ptr by now, or `alive`
// would start expired and the entry would be dropped as dead.
void Physics::Add(Collider* collider) {
  if (collider->physicsSlot_ >= 0) return;
  collider->physicsSlot_ = static_cast<int>(entries_.size());
  colliders_.emplace_back(collider);
  Entry e;
  e.collider = collider;
  e.alive = collider->weak_from_this();
  // The casts are done once here, so ShapeOf can compare a shape's fields each step without them;
  // both stay null for other kinds.
  e.sphere = dynamic_cast<const SphereCollider*>(collider);
  e.box = dynamic_cast<const BoxCollider*>(collider);
  entries_.push_back(std::move(e));
}

void Physics::AddBody(Rigidbody* body) { bodies_.emplace_back(body); }

void Physics::Remove(Collider* collider) {
  auto slot = static_cast<size_t>(collider->physicsSlot_);
  if (collider->physicsSlot_ >= 0 && slot < entries_.size() && entries_[slot].collider == collider) Forget(slot);
  ForgetDeadColliders();
  std::vector<Pair> leaving;
  // The pairs are taken out of touching_ before any exit is delivered, because the handlers may
  // change that list. Pairs with a dead member go without a word.
  std::erase_if(touching_, [&](const Pair& p) {
    bool involved = p.trigger.Get() == collider || p.other.Get() == collider;
    if (involved) leaving.push_back(p);
    return involved || !p.trigger || !p.other;
  });
  for (auto& p : leaving) {
    if (p.trigger && p.other) DeliverPair(*p.trigger, *p.other, false);
  }
}

// Erasing rather than swapping with the last keeps registration order, on which the order of
// reported pairs rests.
void Physics::Forget(size_t index) {
  entries_[index].collider->physicsSlot_ = -1;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  colliders_.erase(colliders_.begin() + static_cast<std::ptrdiff_t>(index));
  Renumber(index);
}

void Physics::ForgetDeadColliders() {
  // The weak pointer is asked first: once it has expired, the raw collider pointer must not be
  // followed.
  auto dead = [](const Entry& e) { return e.alive.expired() || e.collider->IsDestroyed(); };
  auto first = std::find_if(entries_.begin(), entries_.end(), dead);
  if (first == entries_.end()) return;
  auto from = static_cast<size_t>(first - entries_.begin());
  // Closes the gaps in place and in order. For A, dead, B, C the walk starts at 1, B moves to 1
  // and C to 2, and both lists are cut to 3.
  size_t kept = from;
  for (size_t i = from; i < entries_.size(); ++i) {
    if (dead(entries_[i])) {
      if (!entries_[i].alive.expired()) entries_[i].collider->physicsSlot_ = -1;
      continue;
    }
    entries_[kept] = std::move(entries_[i]);
    colliders_[kept] = std::move(colliders_[i]);
    ++kept;
  }
  entries_.resize(kept);
  colliders_.resize(kept);
  Renumber(from);
}

void Physics::Renumber(size_t from) {
  // The grids name entries by index.
  triggersStale_ = solidsStale_ = true;
  for (size_t i = from; i < entries_.size(); ++i) entries_[i].collider->physicsSlot_ = static_cast<int>(i);
}

// Triggers come first, so press handlers see the scene as the enter and exit handlers left it.
void Physics::Step() {
  UpdateTriggers();
  DeliverPointerDown();
}

void Physics::UpdateTriggers() {
  // Must precede the passes below, which follow the raw collider pointers in entries_.
  ForgetDeadColliders();
  MarkBodies();
  std::vector<Pair> now;
  FindTouching(now);
  auto key = [](const Pair& p) { return PairKey(p.trigger.Get(), p.other.Get()); };
  wasTouching_.clear();
  for (auto& p : touching_) {
    if (p.trigger && p.other) wasTouching_.insert(key(p));
  }
  touchingNow_.clear();
  for (auto& p : now) touchingNow_.insert(key(p));
  std::vector<Pair> entered;
  std::vector<Pair> left;
  // If A-B and A-C touched before and A-C and A-D touch now, A-D has entered, A-B has left, and
  // touching_ restarts with A-C alone.
  for (auto& p : now) {
    if (!wasTouching_.contains(key(p))) entered.push_back(p);
  }
  for (auto& p : touching_) {
    if (p.trigger && p.other && !touchingNow_.contains(key(p))) left.push_back(p);
  }
  // A pair counts as touching from the moment its enter is delivered.
  std::erase_if(now, [&](const Pair& p) { return !wasTouching_.contains(key(p)); });
  touching_ = std::move(now);
  for (auto& p : left) DeliverPair(*p.trigger, *p.other, false);
  for (auto& p : entered) {
    // An earlier handler in this step may have disabled or destroyed either side.
    if (!Live(p.trigger) || !Live(p.other)) continue;
    // Filed before the handlers run, so that if one of them leads to Remove for either collider,
    // the pair is found there and its exit is told.
    touching_.push_back(p);
    DeliverPair(*p.trigger, *p.other, true);
  }
}

void Physics::MarkBodies() {
  // The flags are worked out afresh each step because objects may have changed parents.
  // SortEntries reads them, so this has to run before it.
  for (auto& e : entries_) e.body = false;
  std::erase_if(bodies_, [](const Ref<Rigidbody>& b) { return !b; });
  for (auto& b : bodies_) MarkBodyTree(*b->gameObject());
}

/// Colliders on a body's object or below it belong to the body.
void Physics::MarkBodyTree(const GameObject& node) {
  // An inactive object hides its whole subtree, so the walk stops here.
  if (!node.activeInHierarchy()) return;
  for (const auto& c : node.components()) {
    auto* collider = dynamic_cast<Collider*>(c.get());
    if (!collider || collider->physicsSlot_ < 0) continue;
    auto slot = static_cast<size_t>(collider->physicsSlot_);
    if (slot < entries_.size() && entries_[slot].collider == collider) entries_[slot].body = true;
  }
  const Transform& t = node.transform();
  for (int i = 0; i < t.childCount(); ++i) MarkBodyTree(*t.GetChild(i)->gameObject());
}

// Returns the cached world shape while matrix, centre and size are exactly as before, and
// recomputes it otherwise. `changed` is only ever set to true, so a caller can gather it over many
// entries.
const WorldShape& Physics::ShapeOf(Entry& e, bool* changed) {
  const Mat4& matrix = e.collider->transform().localToWorldMatrix();
  Vec3 center = e.sphere ? e.sphere->center : e.box ? e.box->center : Vec3(0);
  Vec3 size = e.sphere ? Vec3(e.sphere->radius) : e.box ? e.box->size : Vec3(0);
  if (e.shapeKnown && matrix == e.shapeMatrix && center == e.shapeCenter && size == e.shapeSize) return e.shape;
  e.shape = e.collider->worldShape();
  // Other collider kinds have fields not compared here, so their shape is recomputed on each call.
  e.shapeKnown = e.sphere || e.box;
  e.shapeMatrix = matrix;
  e.shapeCenter = center;
  e.shapeSize = size;
  if (changed) *changed = true;
  return e.shape;
}

void Physics::SortEntries() {
  movers_.clear();
  anyTriggerMover_ = false;
  bool triggersChanged = false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    e.live = !e.alive.expired() && e.collider->isActiveAndEnabled();
    e.trigger = e.collider->isTrigger;
    // Being part of a body outranks being a trigger: a moving trigger is a Mover, and only unmoved
    // colliders go into the static grids.
    const Role role = !e.live ? Role::None : e.body ? Role::Mover : e.trigger ? Role::StaticTrigger : Role::StaticSolid;
    // Leaving a role matters as much as taking it, since the old grid still lists the entry.
    if (role != e.role) {
      triggersChanged |= role == Role::StaticTrigger || e.role == Role::StaticTrigger;
      solidsStale_ |= role == Role::StaticSolid || e.role == Role::StaticSolid;
      e.role = role;
    }
    if (role == Role::Mover) {
      movers_.push_back(BoundingBox(ShapeOf(e), static_cast<uint32_t>(i)));
      anyTriggerMover_ |= e.trigger;
    } else if (role == Role::StaticTrigger) {
      ShapeOf(e, &triggersChanged);
    }
  }
  if (triggersChanged || triggersStale_) {
    // The shapes read here are current, as the loop above has refreshed each static trigger.
    // statics_ is only working space, shared with FileStaticSolids.
    statics_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].role == Role::StaticTrigger) statics_.push_back(BoundingBox(entries_[i].shape, static_cast<uint32_t>(i)));
    }
    staticTriggers_.Build(statics_);
    triggersStale_ = false;
  }
  if (anyTriggerMover_) {
    FileStaticSolids();
  } else {
    // Unwatched while no trigger moves: filed afresh when one does.
    solidsStale_ = true;
  }
}

void Physics::FileStaticSolids() {
  bool changed = solidsStale_;
  // Every static solid is refreshed even when a rebuild is already certain, because the rebuild
  // reads the stored shapes.
  for (auto& e : entries_) {
    if (e.role == Role::StaticSolid) ShapeOf(e, &changed);
  }
  if (!changed) return;
  statics_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].role == Role::StaticSolid) statics_.push_back(BoundingBox(entries_[i].shape, static_cast<uint32_t>(i)));
  }
  staticSolids_.Build(statics_);
  solidsStale_ = false;
}

/// The pairs touching now, in the order of the colliders' registration (first member, then
/// second), each with its trigger first.
void Physics::FindTouching(std::vector<Pair>& now) {
  found_.clear();
  SortEntries();
  for (const SweepBox& mover : movers_) {
    staticTriggers_.ForEachOverlap(mover, [&](uint32_t id) { ConsiderPair(mover.id, id); });
    // A pair needs a trigger, so a solid mover has no business with static solids.
    if (entries_[mover.id].trigger) {
      staticSolids_.ForEachOverlap(mover, [&](uint32_t id) { ConsiderPair(mover.id, id); });
    }
  }
  ForEachOverlap(movers_, [&](uint32_t a, uint32_t b) { ConsiderPair(a, b); });
  std::sort(found_.begin(), found_.end());
  for (auto [first, second] : found_) {
    Collider* a = entries_[first].collider;
    Collider* b = entries_[second].collider;
    // When both are triggers, the one registered earlier goes first, so the pair's key stays the
    // same from step to step.
    if (a->isTrigger) {
      now.push_back({Ref<Collider>(a), Ref<Collider>(b)});
    } else {
      now.push_back({Ref<Collider>(b), Ref<Collider>(a)});
    }
  }
}

void Physics::ConsiderPair(uint32_t a, uint32_t b) {
  const Entry& ea = entries_[a];
  const Entry& eb = entries_[b];
  if (!ea.trigger && !eb.trigger) return;
  if (!ea.body && !eb.body) return;
  // Colliders sharing one object do not pair, but those on different objects of the same body do.
  if (ea.collider->gameObject() == eb.collider->gameObject()) return;
  // The boxes were only a coarse filter; this is the exact test. Taking the lower index first
  // makes the result independent of the argument order.
  if (!Overlaps(entries_[std::min(a, b)].shape, entries_[std::max(a, b)].shape)) return;
  found_.emplace_back(std::min(a, b), std::max(a, b));
}

size_t Physics::PairKeyHash::operator()(const PairKey& k) const {
  auto h = std::hash<const void*>();
  // The factor makes the hash depend on order; a plain xor would give a pair and its reverse the
  // same value.
  return h(k.first) ^ (h(k.second) * 0x9E3779B97F4A7C15ull);
}

void Physics::DeliverPointerDown() {
  Input& input = World::Get().input();
  if (!input.GetMouseButtonDown(0)) return;
  // A press on a UI element belongs to the UI, not to what lies behind it.
  if (const EventSystem* events = EventSystem::current(); events && events->IsPointerOverGameObject()) return;
  Camera* camera = Camera::main();
  if (!camera) return;
  Ray ray = camera->ScreenPointToRay(input.mousePosition());
  RaycastHit hit;
  if (!Raycast(ray.origin, ray.direction, hit, camera->farClipPlane)) return;
  std::vector<Ref<Component>> targets;
  for (const auto& c : hit.gameObject->components()) targets.emplace_back(c.get());
  for (auto& target : targets) {
    // Only the nearest object hit is told, and each component is tested again because an earlier
    // handler may have removed or disabled it.
    if (target && target->isActiveAndEnabled()) Guarded("OnMouseDown", [&] { target->OnMouseDown(); });
  }
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers) const {
  float len = glm::length(direction);
  if (len < 1e-12f) return false;
  // Unit length makes t a world distance, so directions (0,0,1) and (0,0,2) give the same hit.
  Vec3 dir = direction / len;
  bool found = false;
  for (const auto& c : colliders_) {
    if (!Live(c) || (c->isTrigger && !hitTriggers)) continue;
    // The shape is computed afresh instead of taken from the step's cache, so a query between
    // steps sees objects where they stand now.
    float t = RayDistance(c->worldShape(), origin, dir);
    // On equal distances the collider registered earlier wins. `hit` is left untouched when
    // nothing is found.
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
