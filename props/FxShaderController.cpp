/*
 * Puts a shared effect material on an object's renderer when the user enters its area. Content
 * loading stores the index from the settings unchecked; it is tested against GameMgr's list on
 * entry, so a bad one shows up as a log line then and leaves the renderer as it was.
 */
#include "props/FxShaderController.h"

#include "core/GameMgr.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/Debug.h"
#include "engine/json/JsonRecord.h"
#include "engine/render/MeshRenderer.h"

namespace pel {
namespace {

struct FxShaderSettings {
  int matIndex = 0;
  PEL_RECORD(FxShaderSettings, matIndex)
};

}  // namespace

void FxShaderController::Register() {
  RegisterComponentType("FxShaderController", [](GameObject& object, const JsonValue& settings, std::string& error) {
    FxShaderSettings s;
    error = json_detail::FromValue(settings, s);
    // Returning before AddComponent leaves the object without a half-configured component.
    if (!error.empty()) return false;
    object.AddComponent<FxShaderController>()->matIndex = s.matIndex;
    return true;
  });
}

void FxShaderController::EnterPropArea() {
  PropControllerBase::EnterPropArea();
  if (std::shared_ptr<Material> effect = EffectMaterial()) Apply(std::move(effect));
}

std::shared_ptr<Material> FxShaderController::EffectMaterial() const {
  GameMgr* game = GameMgr::Instance();
  // With three materials, indexes 0 to 2 pass if their slot is filled; -1, 3 or an empty slot
  // falls through to the log.
  if (game && matIndex >= 0 && static_cast<size_t>(matIndex) < game->fxMats.size() &&
      game->fxMats[static_cast<size_t>(matIndex)]) {
    return game->fxMats[static_cast<size_t>(matIndex)];
  }
  Debug::LogError(gameObject()->name() + ": no effect material " + std::to_string(matIndex));
  return nullptr;
}

void FxShaderController::Apply(std::shared_ptr<Material> material) {
  mat = std::move(material);
  if (auto* renderer = GetComponent<MeshRenderer>()) renderer->SetMaterial(mat);
}

}  // namespace pel
