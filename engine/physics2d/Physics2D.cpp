/*
 * Runs the Box2D solver in fixed steps and keeps it and the scene's objects in agreement. A frame
 * service calls Advance, and each Step attaches queued shapes, reads objects that were moved from
 * outside, solves, writes poses back and then tells listeners about new contacts. Each body's
 * BodyLink remembers the last exchanged pose, which is how an outside move is told from the
 * solver's own.
 */
#include "engine/physics2d/Physics2D.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Guarded.h"
#include "engine/core/World.h"
#include "engine/physics2d/Physics2DImpl.h"
#include "engine/physics2d/Pose2D.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace pel {
namespace {

class Physics2DHost : public Behaviour<Physics2DHost> {
 public:
  std::shared_ptr<Physics2D> physics;
  // Drops the host's reference; once the solver is gone, the weak pointers in bodies and colliders
  // expire.
  void OnDestroy() override { physics.reset(); }
};

Ref<Physics2DHost>& Slot() {
  static Ref<Physics2DHost> host;
  return host;
}

constexpr float kMaxStepsPerFrame = 5;

b2Vec2 ToMetres(Vec2 units) { return {units.x / Physics2D::kUnitsPerMetre, units.y / Physics2D::kUnitsPerMetre}; }
Vec2 ToUnits(b2Vec2 metres) { return {metres.x * Physics2D::kUnitsPerMetre, metres.y * Physics2D::kUnitsPerMetre}; }

// The tolerance, a thousandth of a unit or degree, keeps rounding from looking like a move.
bool Moved(const Pose2D& now, const BodyLink& link) {
  return glm::distance(now.position, link.syncedPosition) > 1e-3f || std::abs(now.angle - link.syncedAngle) > 1e-3f;
}

void Notify(Collider2D& self, Collider2D& other, bool sensor) {
  GameObject* object = self.gameObject();
  Contact2D contact{other.gameObject(), other.gameObject()->tag(), other.gameObject()->GetComponent<Rigidbody2D>(), &other};
  for (Component* c : object->GetComponents<Component>()) {
    auto* listener = dynamic_cast<ContactListener2D*>(c);
    if (!listener || !c->isActiveAndEnabled()) continue;
    Guarded(sensor ? "OnTriggerEnter2D" : "OnCollisionEnter2D", [&] {
      if (sensor) {
        listener->OnTriggerEnter2D(contact);
      } else {
        listener->OnCollisionEnter2D(contact);
      }
    });
  }
}

}  // namespace

BodyLink* LinkOf(b2Body* body) { return reinterpret_cast<BodyLink*>(body->GetUserData().pointer); }
// AddShape stored a Collider2D pointer, and it must be read back as that same type because the
// cast adjusts nothing.
Collider2D* ColliderOf(b2Fixture* fixture) { return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer); }

Physics2D& Physics2D::Get() { return *Shared(); }

std::shared_ptr<Physics2D> Physics2D::Shared() {
  Ref<Physics2DHost>& slot = Slot();
  if (!slot || !slot->physics) {
    GameObject* holder = GameObject::Create("Physics2D");
    GameObject::DontDestroyOnLoad(holder);
    slot = Ref<Physics2DHost>(holder->AddComponent<Physics2DHost>());
    slot->physics = std::make_shared<Physics2D>(World::Get());
  }
  return slot->physics;
}

Physics2D::Physics2D(World& world) : impl_(std::make_unique<Impl>(world)) {
  impl_->serviceId = world.AddFrameService([this] { Advance(World::Get().time().deltaTime()); });
}

Physics2D::~Physics2D() {
  // The frame service captured a bare `this`, so it is removed here, unless its world has ended or
  // been replaced.
  if (World::Exists() && &World::Get() == impl_->world) impl_->world->RemoveFrameService(impl_->serviceId);
  // The solver frees its bodies but not the links in their user data.
  for (b2Body* b = impl_->solver.GetBodyList(); b; b = b->GetNext()) delete LinkOf(b);
}

void Physics2D::SetGravity(Vec2 g) { impl_->solver.SetGravity({g.x, g.y}); }

void Physics2D::Advance(float deltaTime) {
  // A frame of 0.05 s runs two steps and carries 0.01 s over; one of 0.5 s is cut to 0.1 s and the
  // rest is dropped, so slow frames can't pile up work.
  impl_->pending = std::min(impl_->pending + deltaTime, kMaxStepsPerFrame * kFixedStep);
  while (impl_->pending >= kFixedStep) {
    impl_->pending -= kFixedStep;
    Step();
  }
}

void Physics2D::Step() {
  impl_->AttachPending();
  impl_->ReadPoses();
  impl_->solver.Step(kFixedStep, 8, 3);
  impl_->WritePoses();
  impl_->Deliver();
}

// The solver is locked while it steps, so the contact is only queued here for Deliver.
void Physics2D::Impl::BeginContact(b2Contact* contact) {
  b2Fixture* a = contact->GetFixtureA();
  b2Fixture* b = contact->GetFixtureB();
  contacts.push_back({Ref<Collider2D>(ColliderOf(a)), Ref<Collider2D>(ColliderOf(b)), a->IsSensor() || b->IsSensor()});
}

b2Body* Physics2D::Impl::MakeBody(GameObject& object, Rigidbody2D* rigidbody, b2BodyType type) {
  auto* link = new BodyLink{&object, object.weak_from_this(), rigidbody};
  Pose2D pose = ReadPose(object);
  link->syncedPosition = pose.position;
  link->syncedAngle = pose.angle;
  b2BodyDef def;
  def.type = type;
  def.position = ToMetres(pose.position);
  def.angle = glm::radians(pose.angle);
  def.userData.pointer = reinterpret_cast<uintptr_t>(link);
  return solver.CreateBody(&def);
}

void Physics2D::Impl::DestroyBody(b2Body* body) {
  // The link is reached through the body, so it is freed first.
  delete LinkOf(body);
  solver.DestroyBody(body);
}

void Physics2D::Impl::AttachPending() {
  std::vector<Ref<Collider2D>> now;
  now.swap(pendingShapes);
  for (const Ref<Collider2D>& collider : now) {
    if (collider && collider->isActiveAndEnabled()) collider->Attach();
  }
}

void Physics2D::Impl::ReadPoses() {
  for (b2Body* b = solver.GetBodyList(); b; b = b->GetNext()) {
    BodyLink* link = LinkOf(b);
    if (!b->IsEnabled() || link->alive.expired()) continue;
    Pose2D now = ReadPose(*link->object);
    if (!Moved(now, *link)) continue;
    b->SetTransform(ToMetres(now.position), glm::radians(now.angle));
    link->syncedPosition = now.position;
    link->syncedAngle = now.angle;
  }
}

void Physics2D::Impl::WritePoses() {
  for (b2Body* b = solver.GetBodyList(); b; b = b->GetNext()) {
    BodyLink* link = LinkOf(b);
    if (!b->IsEnabled() || b->GetType() == b2_staticBody || !b->IsAwake() || link->alive.expired()) continue;
    Pose2D pose{ToUnits(b->GetPosition()), glm::degrees(b->GetAngle())};
    WritePose(*link->object, pose);
    // Read back rather than taken from `pose`: a body turned to 370 degrees reads as 10 on the
    // object, and ReadPoses would take the difference for an outside move.
    Pose2D written = ReadPose(*link->object);
    link->syncedPosition = written.position;
    link->syncedAngle = written.angle;
  }
}

void Physics2D::Impl::Deliver() {
  std::vector<PendingContact> now;
  now.swap(contacts);
  for (const PendingContact& c : now) {
    // A listener may have destroyed either collider by now, so both are checked before each
    // direction.
    if (!c.a || !c.b) continue;
    Notify(*c.a, *c.b, c.sensor);
    if (c.a && c.b) Notify(*c.b, *c.a, c.sensor);
  }
}

}  // namespace pel
