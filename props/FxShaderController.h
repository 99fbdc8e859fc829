#pragma once
// An effect object of the floor model: lit with its effect material while the user is near.
#include <memory>

#include "engine/render/Material.h"
#include "props/PropControllerBase.h"

namespace pel {

class FxShaderController : public PropControllerBase {
 public:
  /// Index into GameMgr::fxMats; authored in the floor model.
  int matIndex = 0;
  /// The material in use.
  std::shared_ptr<Material> mat;

  /// Makes the content type "FxShaderController" (setting "matIndex") known to content loading.
  static void Register();

  /// Wakes with the effect material at matIndex on the object's renderer.
  void EnterPropArea() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<FxShaderController>(*this); }

 protected:
  /// GameMgr::fxMats at matIndex; null, with one log line, when there is none.
  std::shared_ptr<Material> EffectMaterial() const;
  /// `material` becomes mat and the renderer's first material.
  void Apply(std::shared_ptr<Material> material);
};

}  // namespace pel
