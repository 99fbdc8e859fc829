#pragma once
// Watches what its camera looks at and reports shop fronts: a shop aimed at for 2 s is found, and
// withdrawn once the view has been elsewhere for 8 s.
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace pel {

class CameraController : public Behaviour<CameraController> {
 public:
  static constexpr float kRayLength = 20;
  static constexpr float kFoundSeconds = 2;
  static constexpr float kLostSeconds = 8;

  /// The store manager's calls; the store panels set them. Unset, a found or lost shop is logged.
  static inline std::function<void(GameObject& shop)> foundStore;
  static inline std::function<void()> storeLost;

  Ref<GameObject> lastTarget;
  Ref<GameObject> currentShopObj;
  Ref<Camera> m_camera;
  bool m_isFoundStore = false;
  bool m_isLostStore = false;
  float m_foundTime = 0;
  float m_lostTime = 0;
  Vec3 m_rayOrigin{0}, m_rayDirection{0, 0, 1};
  RaycastHit m_hit;

  void Awake() override;
  void Update() override;
};

}  // namespace pel
