/*
 * Shows a preview object while a button is held. Pressing copies a template and draws a random
 * turn, Update moves the copy along with the camera, and releasing destroys it.
 */
#include "navigation/AddNode.h"

#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace pel {

void AddNode::OnPointerDown(const PointerEventData&) {
  isPressed = true;
  // A second press before the release keeps the existing ghost. Both templates must be set, though
  // only one is copied.
  if (!ghost && waypointObject && targetObject) {
    const GameObject& shape = m_NodeToAdd == NodeToAdd::Target ? *targetObject : *waypointObject;
    GameObject* made = GameObject::Instantiate(shape);
    if (overrideMaterial) {
      for (MeshRenderer* renderer : made->GetComponentsInChildren<MeshRenderer>(true)) {
        for (auto& material : renderer->materials) material = overrideMaterial;
      }
    }
    ghost = Ref<GameObject>(made);
  }
  // Drawn once per press, so the ghost holds its turn instead of changing it each frame.
  randomRotation = AngleAxis(Random::Range(0.0f, 360.0f), vec3::up);
}

void AddNode::OnPointerUp(const PointerEventData&) {
  isPressed = false;
  if (GameObject* made = ghost.Get()) GameObject::Destroy(made);
  ghost = nullptr;
}

void AddNode::Update() {
  GameObject* made = ghost.Get();
  const Camera* camera = Camera::main();
  if (!isPressed || !made || !camera) return;
  const Transform& eye = camera->transform();
  const Vec3 forward = eye.forward();
  const Vec3 pos = eye.position() + 1.5f * forward;
  // Leaving out the height of the view direction keeps the ghost upright, while its position
  // follows the full direction: looking 30 degrees down puts it 0.75 m below the camera.
  const Quat rot = LookRotation(Vec3(forward.x, 0, forward.z), vec3::up) * randomRotation;
  made->transform().SetPositionAndRotation(pos, rot);
}

}  // namespace pel
