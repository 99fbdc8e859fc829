/*
 * Casts a ray along the view each frame and runs two timers on the result. lastTarget is the shop
 * aimed at now, while currentShopObj is the one already announced, which outlives short glances
 * away.
 */
#include "frontends/CameraController.h"

#include "engine/core/Debug.h"
#include "engine/core/World.h"

namespace pel {

void CameraController::Awake() { m_camera = Ref<Camera>(gameObject()->GetComponent<Camera>()); }

void CameraController::Update() {
  World& world = World::Get();
  const float now = static_cast<float>(world.time().time());
  m_rayOrigin = transform().position();
  m_rayDirection = transform().rotation() * vec3::forward;
  m_hit = RaycastHit{};
  // Shop fronts are solid; proximity volumes on the way do not hide them.
  const bool hit = world.physics().Raycast(m_rayOrigin, m_rayDirection, m_hit, kRayLength, false);
  if (hit && m_hit.gameObject && m_hit.gameObject->CompareTag("Shop")) {
    // Only a change of target restarts the found timer; aiming at any shop also stops the lost
    // timer.
    if (m_hit.gameObject != lastTarget.Get()) {
      m_lostTime = now;
      m_isLostStore = false;
      m_foundTime = now;
      m_isFoundStore = true;
      lastTarget = Ref<GameObject>(m_hit.gameObject);
    }
  } else {
    lastTarget.Reset();
    m_isFoundStore = false;
    if (!m_isLostStore) {
      m_lostTime = now;
      m_isLostStore = true;
    }
  }
  if (m_isFoundStore && now >= m_foundTime + kFoundSeconds && lastTarget) {
    m_isFoundStore = false;
    m_foundTime = now;
    GameObject& shop = *lastTarget.Get();
    if (foundStore) {
      foundStore(shop);
    } else {
      Debug::Log("shop found: " + shop.name());
    }
    currentShopObj = lastTarget;
  }
  // Looking away at t=5 withdraws the shop at t=13, but a glance at a shop from t=10 to t=11 moves
  // that to t=19. Clearing currentShopObj keeps storeLost from repeating.
  if (currentShopObj && m_isLostStore && now >= m_lostTime + kLostSeconds) {
    currentShopObj.Reset();
    m_isLostStore = false;
    if (storeLost) {
      storeLost();
    } else {
      Debug::Log("shop lost");
    }
    lastTarget.Reset();
  }
}

}  // namespace pel
