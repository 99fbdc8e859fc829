/*
 * Renders the floor from the phone's true pose, or the camera's own when there is none, into the
 * main camera's background, adding that component on first use; without a main camera nothing
 * happens.
 */
#include "apps/desktop/CameraImage.h"

#include "apps/desktop/FloorView.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBackground.h"
#include "engine/render/Renderer.h"

namespace pel::desktop {

void CameraImage::Update() {
  Camera* camera = Camera::main();
  if (!camera) return;
  auto* background = camera->GetComponent<CameraBackground>();
  if (!background) background = camera->gameObject()->AddComponent<CameraBackground>();
  const glm::ivec2 size = renderer_.screenSize();
  const std::optional<ARPose> truth = truth_ ? truth_() : std::nullopt;
  const Transform& own = camera->transform();
  const CameraPose pose = truth ? CameraPose{truth->position, truth->rotation} : CameraPose{own.position(), own.rotation()};
  ViewOptions view;
  view.background = false;
  const bool drawn = floor_.Draw([&](const GameObject& floor) {
    view.only = &floor;
    background->texture =
        renderer_.RenderView(pose, camera->projectionMatrix(), size.x, size.y, view);
  });
  // With no floor drawn the last image is dropped, so that a stale view does not stay behind the
  // content.
  if (!drawn) background->texture.reset();
}

}  // namespace pel::desktop
