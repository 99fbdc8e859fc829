/*
 * Owns the solver body behind a Rigidbody2D and converts between canvas units and metres.
 * EnsureBody makes the body on first need; setting a velocity or adding an impulse goes through
 * it, while the velocity getters answer zero when there is no body. `body_` is valid only while
 * `physics_` has not expired, which is checked before the body is used.
 */
#include "engine/physics2d/Rigidbody2D.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Physics2DImpl.h"

namespace pel {
namespace {

b2BodyType SolverType(RigidbodyType2D type) {
  switch (type) {
    case RigidbodyType2D::Static: return b2_staticBody;
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Dynamic: break;
  }
  return b2_dynamicBody;
}

constexpr float kUnits = Physics2D::kUnitsPerMetre;

}  // namespace

std::shared_ptr<Component> Rigidbody2D::Clone() const {
  auto copy = std::make_shared<Rigidbody2D>(*this);
  // The copy constructor copied the pointer; two components must not own one body.
  copy->body_ = nullptr;
  copy->physics_.reset();
  return copy;
}

b2Body* Rigidbody2D::EnsureBody() {
  // A body of a world that has ended went with its solver.
  if (physics_.expired()) body_ = nullptr;
  if (!body_) {
    std::shared_ptr<Physics2D> physics = Physics2D::Shared();
    physics_ = physics;
    body_ = physics->impl().MakeBody(*gameObject(), this, SolverType(bodyType));
    ApplySettings();
  }
  return body_;
}

void Rigidbody2D::ApplySettings() {
  body_->SetGravityScale(gravityScale);
  // This can recompute the mass from the shapes, so it comes before the authored mass is set.
  body_->SetFixedRotation(freezeRotation);
  b2MassData data;
  body_->GetMassData(&data);
  data.mass = mass;
  body_->SetMassData(&data);
}

void Rigidbody2D::Awake() { EnsureBody(); }

void Rigidbody2D::OnEnable() { EnsureBody()->SetEnabled(true); }

void Rigidbody2D::OnDisable() {
  // The body is kept, and the pose exchange passes over it until it is enabled again.
  if (body_ && !physics_.expired()) body_->SetEnabled(false);
}

void Rigidbody2D::OnDestroy() {
  if (!body_) return;
  if (std::shared_ptr<Physics2D> physics = physics_.lock()) {
    // Destroying the body frees its fixtures too, so the colliders let go of theirs first.
    for (Collider2D* collider : gameObject()->GetComponents<Collider2D>()) collider->Detach();
    physics->impl().DestroyBody(body_);
  }
  body_ = nullptr;
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  bodyType = type;
  if (!body_ || physics_.expired()) return;
  body_->SetType(SolverType(type));
  // Changing the type recomputes the mass from the shapes.
  ApplySettings();
}

Vec2 Rigidbody2D::velocity() const {
  if (!body_ || physics_.expired()) return {0, 0};
  b2Vec2 v = body_->GetLinearVelocity();
  return {v.x * kUnits, v.y * kUnits};
}

void Rigidbody2D::SetVelocity(Vec2 v) { EnsureBody()->SetLinearVelocity({v.x / kUnits, v.y / kUnits}); }

float Rigidbody2D::angularVelocity() const { return body_ && !physics_.expired() ? glm::degrees(body_->GetAngularVelocity()) : 0; }

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  EnsureBody()->SetAngularVelocity(glm::radians(degreesPerSecond));
}

void Rigidbody2D::SetFreezeRotation(bool on) {
  freezeRotation = on;
  if (body_ && !physics_.expired()) body_->SetFixedRotation(on);
}

// Not scaled by kUnits: an impulse of 10 on a dynamic body of mass 2 adds 5 m/s, which velocity()
// reports as 500.
void Rigidbody2D::AddImpulse(Vec2 impulse) { EnsureBody()->ApplyLinearImpulseToCenter({impulse.x, impulse.y}, true); }

}  // namespace pel
