/*
 * Keeps one solver shape for each enabled 2D collider. Enabling only queues the collider; the next
 * physics step calls Attach, which makes the shape on the object's Rigidbody2D body, or on a
 * static body the collider owns. Detach drops the shape but keeps that own body, which lives until
 * OnDestroy.
 */
#include "engine/physics2d/Collider2D.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Physics2DImpl.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace pel {
namespace {

constexpr float kUnits = Physics2D::kUnitsPerMetre;

b2Fixture* AddShape(b2Body& body, const b2Shape& shape, const Collider2D& collider) {
  b2FixtureDef def;
  def.shape = &shape;
  def.isSensor = collider.isTrigger;
  def.density = 1;
  // BeginContact finds the collider again through this pointer, so the fixture must not outlive
  // it; OnDestroy detaches first.
  def.userData.pointer = reinterpret_cast<uintptr_t>(&collider);
  return body.CreateFixture(&def);
}

}  // namespace

void Collider2D::OnEnable() { Physics2D::Get().impl().pendingShapes.emplace_back(this); }
void Collider2D::OnDisable() { Detach(); }

void Collider2D::Refresh() {
  Detach();
  if (isActiveAndEnabled()) OnEnable();
}

void Collider2D::OnDestroy() {
  Detach();
  std::shared_ptr<Physics2D> physics = physics_.lock();
  if (ownBody_ && physics) physics->impl().DestroyBody(ownBody_);
  ownBody_ = nullptr;
}

void Collider2D::Attach() {
  // A collider queued twice before a step gets here twice and keeps its first shape.
  if (fixture_) return;
  std::shared_ptr<Physics2D> physics = Physics2D::Shared();
  physics_ = physics;
  b2Body* body = nullptr;
  if (auto* rigidbody = gameObject()->GetComponent<Rigidbody2D>()) {
    body = rigidbody->EnsureBody();
  } else {
    if (!ownBody_) ownBody_ = physics->impl().MakeBody(*gameObject(), nullptr, b2_staticBody);
    body = ownBody_;
  }
  fixture_ = MakeFixture(*body);
  // The body's mass follows the authored value, not the shapes' area.
  if (auto* rigidbody = gameObject()->GetComponent<Rigidbody2D>()) rigidbody->SetBodyType(rigidbody->bodyType);
}

void Collider2D::Detach() {
  if (fixture_ && !physics_.expired()) fixture_->GetBody()->DestroyFixture(fixture_);
  fixture_ = nullptr;
}

b2Fixture* BoxCollider2D::MakeFixture(b2Body& body) const {
  b2PolygonShape shape;
  // SetAsBox takes half extents in metres: a size of 100 units becomes 0.5.
  shape.SetAsBox(size.x / 2 / kUnits, size.y / 2 / kUnits, {offset.x / kUnits, offset.y / kUnits}, 0);
  return AddShape(body, shape, *this);
}

b2Fixture* CircleCollider2D::MakeFixture(b2Body& body) const {
  b2CircleShape shape;
  shape.m_radius = radius / kUnits;
  shape.m_p.Set(offset.x / kUnits, offset.y / kUnits);
  return AddShape(body, shape, *this);
}

}  // namespace pel
