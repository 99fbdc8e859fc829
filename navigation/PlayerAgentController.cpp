/*
 * Keeps the player object on the AR content camera's pose and lets its collider work only once the
 * map is located. Start looks up the cameras and the collider that the later calls use and listens
 * for the map-located event; OnDestroy takes that listener back. Outside the editor, Update copies
 * the pose first and then sets the collider from the game's located flag.
 */
#include "navigation/PlayerAgentController.h"

#include "core/GameMgr.h"
#include "engine/core/World.h"

namespace pel {

void PlayerAgentController::Start() {
  m_Camera = Ref<Camera>(GetComponent<Camera>());
  GameObject* content = ARContentCamera.Get();
  m_arContentCamera = Ref<Camera>(content ? content->GetComponent<Camera>() : nullptr);
  m_collider = Ref<Collider>(GetComponent<Collider>());
  if (GameMgr* game = GameMgr::Instance()) {
    Ref<PlayerAgentController> self(this);
    locatedListener_ = game->MapLocatedEvent.AddListener([self](bool value) {
      if (PlayerAgentController* player = self.Get()) player->MapLocated(value);
    });
  }
}

void PlayerAgentController::OnDestroy() {
  GameMgr* game = GameMgr::Instance();
  if (game && locatedListener_ != 0) game->MapLocatedEvent.RemoveListener(locatedListener_);
}

void PlayerAgentController::Update() {
  Collider* collider = m_collider.Get();
  GameMgr* game = GameMgr::Instance();
  if (World::Get().application().isEditor()) {
    if (collider) collider->SetEnabled(true);
    return;
  }
  SetPlayerPos();
  if (game && collider) collider->SetEnabled(game->m_hasLocated);
}

void PlayerAgentController::SetPlayerPos() {
  GameObject* content = ARContentCamera.Get();
  GameObject* tracker = trackTarget.Get();
  if (Camera* own = m_Camera.Get(); own && m_arContentCamera) own->SetProjectionMatrix(m_arContentCamera->projectionMatrix());
  if (!content || !tracker) return;
  const Transform& camera = content->transform();
  // The tracker takes the world pose first, so its local pose read below is this frame's. The
  // player gets those numbers under its own parent, which carries the pose from one parent's space
  // into the other's.
  tracker->transform().SetPositionAndRotation(camera.position(), camera.rotation());
  transform().SetLocalPosition(tracker->transform().localPosition());
  transform().SetLocalRotation(tracker->transform().localRotation());
}

}  // namespace pel
