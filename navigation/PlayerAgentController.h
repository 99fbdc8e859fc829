#pragma once
// The user's position in the floor model: the player object copies the AR content camera's
// pose every frame, and its collision volume (what wakes the props) is on only while located.
// In the development environment (the editor) the player stays where it is put, volume on.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

namespace pel {

class PlayerAgentController : public Behaviour<PlayerAgentController> {
 public:
  /// The camera the positioning front-ends move (a scene setting).
  Ref<GameObject> ARContentCamera;
  /// Takes the camera's world pose; its local pose is then copied to the player (a scene setting).
  Ref<GameObject> trackTarget;
  /// Written by NavigationManager.
  Vec3 targetPos{0, 0, 0};
  Vec3 nextPoint{0, 0, 0};
  Ref<Camera> m_arContentCamera;
  Ref<Camera> m_Camera;
  Ref<Collider> m_collider;
  /// Set from the map-located event; read by nothing.
  bool showScanFx = true;
  /// Read by nothing; a scene setting.
  std::shared_ptr<Material> ma;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void MapLocated(bool value) { showScanFx = value; }
  void SetPlayerPos();
  void BeginNavigation(Vec3) {}
  void StopNavigation() {}

 private:
  int locatedListener_ = 0;
};

}  // namespace pel
