#pragma once
// The waypoint editor's placement button: while it is held, a ghost of a waypoint or a target
// floats 1.5 m in front of the camera, upright, at a random turn; releasing it removes the ghost.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/ui/PointerEvents.h"

namespace pel {

class AddNode : public Behaviour<AddNode>, public IPointerDownHandler, public IPointerUpHandler {
 public:
  enum class NodeToAdd { Waypoint = 0, Target = 1 };

  std::shared_ptr<GameObject> waypointObject;
  std::shared_ptr<GameObject> targetObject;
  /// Put on every material slot of the ghost when set.
  std::shared_ptr<Material> overrideMaterial;
  NodeToAdd m_NodeToAdd = NodeToAdd::Waypoint;
  bool isPressed = false;
  Quat randomRotation = IdentityQuat();
  Ref<GameObject> ghost;

  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;
  void Update() override;
};

}  // namespace pel
