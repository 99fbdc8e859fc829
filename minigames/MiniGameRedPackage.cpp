/*
 * Prepares a packet for one fall and ends it by a timer. Disabling it, by that timer or by a
 * catch, resets both ids, so a reused packet needs Init again to carry a coupon.
 */
#include "minigames/MiniGameRedPackage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"

namespace pel {

void MiniGameRedPackage::Init(int coupon, int scene) {
  couponId = coupon;
  sceneId = scene;
  // The upper bound is exclusive, so the turn is one of -40, -36 and so on up to 40 degrees.
  transform().SetLocalEulerAngles({0, 0, 4.0f * static_cast<float>(Random::Range(-10, 11))});
  const float scale = Random::Range(0.4f, 0.75f);
  transform().SetLocalScale({scale, scale, scale});
  CallLater(kLifetime, [this] { gameObject()->SetActive(false); });
}

void MiniGameRedPackage::OnDisable() {
  couponId = -1;
  sceneId = -1;
}

}  // namespace pel
