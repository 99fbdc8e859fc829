/*
 * Plays a GIF on its screen while the user is near. Init has to run first: it finds the player on
 * the same object, hooks its callbacks and hides the renderer. Entering and leaving then drive
 * that player, and skip it when none was found.
 */
#include "props/GifController.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/Debug.h"
#include "engine/render/MeshRenderer.h"

namespace pel {

void GifController::Register() {
  RegisterComponentType("GifController", [](GameObject& object, const JsonValue&, std::string&) {
    object.AddComponent<GifController>();
    return true;
  });
}

// Built fresh rather than copied, so the clone has no address or player until its own Init runs;
// only the enabled flag carries over.
std::shared_ptr<Component> GifController::Clone() const {
  auto copy = std::make_shared<GifController>();
  copy->SetEnabled(enabled());
  return copy;
}

void GifController::Init(const std::string& url) {
  gifUrl = url;
  player = Ref<GifPlayer>(GetComponent<GifPlayer>());
  GifPlayer* gif = player.Get();
  if (!gif) {
    Debug::LogError("GifController: no GIF player on " + gameObject()->name());
    return;
  }
  gif->fileName = url;
  Ref<GifController> self(this);
  gif->onReady = [self](int width, int height) {
    Debug::LogError("GIF size: width: " + std::to_string(width) + "px, height: " + std::to_string(height) + " px");
    // The Ref is tested because the player may report after this component is gone.
    if (self) self->ShowRenderer(true);
  };
  // Only logs, so the renderer stays hidden after a failed load.
  gif->onError = [](const std::string&) { Debug::LogError("Error Loading GIF"); };
  ShowRenderer(false);
}

void GifController::EnterPropArea() {
  PropControllerBase::EnterPropArea();
  if (GifPlayer* gif = player.Get()) {
    gif->Init();
    gif->Play();
  }
}

void GifController::ExitPropArea() {
  if (GifPlayer* gif = player.Get()) gif->Pause();
  PropControllerBase::ExitPropArea();
}

void GifController::ShowRenderer(bool on) {
  if (auto* renderer = GetComponent<MeshRenderer>()) renderer->SetEnabled(on);
}

}  // namespace pel
