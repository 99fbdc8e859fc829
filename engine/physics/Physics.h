#pragma once
// Trigger volumes and ray casts over the colliders of the scene. Only colliders of moving bodies
// look for pairs: among themselves by a sort and sweep, and against the static volumes through
// uniform grids that are filed again only when a static volume changes.
#include <cfloat>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SweepAndPrune.h"
#include "engine/physics/UniformGrid.h"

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

  /// Step 4 of the frame: enter and leave events for trigger volumes, then pointer-down (not
  /// for a press over a UI raycast target).
  void Step();

 private:
  friend class Collider;
  friend class Rigidbody;
  void Add(Collider* collider);
  /// Removes the collider; its pairs leave at once (an object going inactive leaves every volume).
  void Remove(Collider* collider);
  void AddBody(Rigidbody* body);
  void UpdateTriggers();
  void DeliverPointerDown();

  struct Pair {
    Ref<Collider> trigger;
    Ref<Collider> other;
  };
  enum class Role { None, Mover, StaticTrigger, StaticSolid };
  /// What a step works out about one registered collider, kept in the order of `colliders_`.
  struct Entry {
    Collider* collider = nullptr;
    std::weak_ptr<EngineObject> alive;
    /// Set for the kinds whose shape is cached: their shape follows from transform and settings.
    const SphereCollider* sphere = nullptr;
    const BoxCollider* box = nullptr;
    bool live = false;
    bool trigger = false;
    bool body = false;
    /// What the entry was in the last step, to tell when a grid must be filed again.
    Role role = Role::None;
    bool shapeKnown = false;
    Mat4 shapeMatrix{1.0f};
    Vec3 shapeCenter{0, 0, 0};
    Vec3 shapeSize{0, 0, 0};
    WorldShape shape;
  };
  using PairKey = std::pair<const Collider*, const Collider*>;
  struct PairKeyHash {
    size_t operator()(const PairKey& k) const;
  };

  void Forget(size_t index);
  void ForgetDeadColliders();
  void Renumber(size_t from);
  void MarkBodies();
  void MarkBodyTree(const GameObject& node);
  /// The entry's world shape; `changed` is set when it differs from the last one worked out.
  const WorldShape& ShapeOf(Entry& e, bool* changed = nullptr);
  /// Sorts the live entries into movers and the two static kinds, filing the grids again when
  /// a static entry came, went or changed.
  void SortEntries();
  void FileStaticSolids();
  void FindTouching(std::vector<Pair>& now);
  /// Keeps the two entries as a pair when they can pair and their exact shapes overlap.
  void ConsiderPair(uint32_t a, uint32_t b);

  std::vector<Ref<Collider>> colliders_;
  std::vector<Entry> entries_;
  std::vector<Ref<Rigidbody>> bodies_;
  std::vector<Pair> touching_;
  /// Scratch of one step, kept to spare the allocations.
  std::vector<SweepBox> movers_;
  std::vector<SweepBox> statics_;
  bool anyTriggerMover_ = false;
  UniformGrid staticTriggers_;
  UniformGrid staticSolids_;
  bool triggersStale_ = true;
  bool solidsStale_ = true;
  std::vector<std::pair<uint32_t, uint32_t>> found_;
  std::unordered_set<PairKey, PairKeyHash> wasTouching_;
  std::unordered_set<PairKey, PairKeyHash> touchingNow_;
};

/// True when the two world shapes overlap (touching counts).
bool Overlaps(const WorldShape& a, const WorldShape& b);

}  // namespace pel
