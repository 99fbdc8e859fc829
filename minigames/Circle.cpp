/*
 * Catches knives and decides the win. A knife that touches the disc calls OnKnifeHit, which stops
 * it, makes it a child so that it turns along, and counts it; reaching totalKnife starts the
 * delayed call to KnifeGame::GameSuccess.
 */
#include "minigames/Circle.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics2d/Pose2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "minigames/Knife.h"
#include "minigames/KnifeGame.h"

namespace pel {
namespace {

bool GameIsOver() {
  KnifeGame* game = KnifeGame::Instance();
  return game && game->isGameOver;
}

}  // namespace

void Circle::OnKnifeHit(Knife& k) {
  if (Rigidbody2D* body = k.GetComponent<Rigidbody2D>()) {
    body->SetBodyType(RigidbodyType2D::Kinematic);
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
  }
  // Where it struck stays where it is on the screen, now in the disc's turning frame.
  const Pose2D struck = ReadPose(*k.gameObject());
  k.transform().SetParent(&transform(), false);
  WritePose(*k.gameObject(), struck);
  k.isHitted = true;
  hitedKnife.emplace_back(&k);
  if (static_cast<int>(hitedKnife.size()) >= totalKnife && !GameIsOver()) StartRoutine(GameOver());
}

Routine Circle::RelaseAllKnife() {
  co_await WaitSeconds{0.02};
  // Going from the last child down keeps the remaining indexes valid if a child leaves the list.
  // Clearing hitedKnife is left to the caller.
  for (int i = transform().childCount() - 1; i >= 0; --i) {
    GameObject* child = transform().GetChild(i)->gameObject();
    if (child->tag() == Knife::kTag) GameObject::Destroy(child);
  }
}

Routine Circle::GameOver() {
  co_await WaitSeconds{0.65};
  if (KnifeGame* game = KnifeGame::Instance()) game->GameSuccess();
}

void Circle::Update() {
  if (Text* text = knifeCount.Get()) text->text = std::to_string(hitedKnife.size()) + "/10";
  if (GameIsOver()) return;
  Vec3 euler = transform().localEulerAngles();
  // At 60 degrees per second, a frame of 1/60 s adds one degree.
  transform().SetLocalEulerAngles({euler.x, euler.y, euler.z + rotateSpeed * World::Get().time().deltaTime()});
}

}  // namespace pel
