/*
 * Carries one knife from waiting to its end. ThrowKnife makes it dynamic and gives it its push;
 * the first contact that matters then either hands it to the disc or bounces it off and loses the
 * game. isFire and isHitted each go from false to true once, so a knife is thrown once and settles
 * once.
 */
#include "minigames/Knife.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "minigames/Circle.h"
#include "minigames/KnifeGame.h"

namespace pel {

void Knife::Start() {
  rb = GetComponent<Rigidbody2D>();
  if (Rigidbody2D* body = rb.Get()) body->SetBodyType(RigidbodyType2D::Kinematic);
}

void Knife::ThrowKnife() {
  KnifeGame* game = KnifeGame::Instance();
  if (isFire || (game && game->isGameOver)) return;
  isFire = true;
  for (BoxCollider2D* box : gameObject()->GetComponents<BoxCollider2D>()) box->SetEnabled(true);
  rb = GetComponent<Rigidbody2D>();
  if (Rigidbody2D* body = rb.Get()) {
    body->SetBodyType(RigidbodyType2D::Dynamic);
    body->AddImpulse({0, speed});
  }
}

void Knife::DestroyMe() { GameObject::Destroy(gameObject()); }

void Knife::GameOver() {
  if (KnifeGame* game = KnifeGame::Instance()) StartRoutine(game->GameFailed());
}

void Knife::OnCollisionEnter2D(const Contact2D& other) {
  // A stuck knife ignores later contacts, so only the arriving knife bounces when two meet.
  if (isHitted) return;
  auto* otherKnife = other.gameObject->GetComponent<Knife>();
  if (other.tag == kTag && otherKnife && isFire && otherKnife->isFire) {
    BounceOff();
    return;
  }
  if (other.tag == Circle::kTag) {
    if (auto* circle = other.gameObject->GetComponent<Circle>()) circle->OnKnifeHit(*this);
  }
}

void Knife::BounceOff() {
  isHitted = true;
  if (Rigidbody2D* body = rb.Get()) {
    // The prefab freezes rotation, which would hold back the spin set next, between 500 and 1250.
    body->SetFreezeRotation(false);
    body->SetAngularVelocity(25 * Random::Range(20.0f, 50.0f));
    body->AddImpulse({Random::Range(-5.0f, 5.0f), -30});
  }
  // GameFailed waits 0.5 s on this knife, so the knife has to last longer than that.
  CallLater(1, [this] { DestroyMe(); });
  GameOver();
}

}  // namespace pel
