#pragma once
// Inside the 2D physics adapter only: the solver's world and what a body links back to.
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2D.h"

namespace pel {

/// A solver body's way back to its object; owned through the body's user data.
struct BodyLink {
  GameObject* object = nullptr;
  std::weak_ptr<EngineObject> alive;
  Rigidbody2D* rigidbody = nullptr;
  /// The pose last exchanged with the object, in canvas units and degrees.
  Vec2 syncedPosition{0, 0};
  float syncedAngle = 0;
};

struct Physics2D::Impl : b2ContactListener {
  explicit Impl(World& w) : world(&w), solver(b2Vec2(0, -9.81f)) { solver.SetContactListener(this); }

  struct PendingContact {
    Ref<Collider2D> a, b;
    bool sensor = false;
  };

  void BeginContact(b2Contact* contact) override;
  b2Body* MakeBody(GameObject& object, Rigidbody2D* rigidbody, b2BodyType type);
  void DestroyBody(b2Body* body);
  void AttachPending();
  void ReadPoses();
  void WritePoses();
  void Deliver();

  World* world;
  b2World solver;
  int serviceId = -1;
  float pending = 0;
  std::vector<PendingContact> contacts;
  std::vector<Ref<Collider2D>> pendingShapes;
};

BodyLink* LinkOf(b2Body* body);
Collider2D* ColliderOf(b2Fixture* fixture);

}  // namespace pel
