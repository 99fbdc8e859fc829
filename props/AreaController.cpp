/*
 * Passes trigger events from the player's collider on to the prop on the first child, and ignores
 * other colliders. Awake looks the child up once, so m_target does not follow later changes in
 * child order.
 */
#include "props/AreaController.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/physics/Collider.h"
#include "props/PropControllerBase.h"

namespace pel {
namespace {

PropControllerBase* PropOf(GameObject* target) { return target ? target->GetComponent<PropControllerBase>() : nullptr; }

bool IsPlayer(const Collider& other) { return other.gameObject()->CompareTag(AreaController::kPlayerTag); }

}  // namespace

void AreaController::Register() {
  RegisterComponentType("AreaController", [](GameObject& object, const JsonValue&, std::string&) {
    object.AddComponent<AreaController>();
    return true;
  });
}

void AreaController::Awake() {
  Transform* first = transform().GetChild(0);
  m_target = Ref<GameObject>(first ? first->gameObject() : nullptr);
}

void AreaController::OnTriggerEnter(Collider& other) {
  if (!IsPlayer(other)) return;
  m_player = Ref<GameObject>(other.gameObject());
  // Leaving before entering makes the prop wake from its sleeping state, even if it was already
  // awake.
  if (PropControllerBase* prop = PropOf(m_target.Get())) {
    prop->ExitPropArea();
    prop->EnterPropArea();
  }
}

void AreaController::OnTriggerExit(Collider& other) {
  if (!IsPlayer(other)) return;
  m_player.Reset();
  GameObject* target = m_target.Get();
  if (PropControllerBase* prop = PropOf(target)) {
    prop->ExitPropArea();
  } else if (target) {
    // A target without a prop component has no sleep routine, so its object is simply switched
    // off.
    target->SetActive(false);
  }
}

void AreaController::OnDisable() {
  if (GameObject* target = m_target.Get()) target->SetActive(false);
  m_player.Reset();
}

}  // namespace pel
