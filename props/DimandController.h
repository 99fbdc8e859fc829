#pragma once
// The diamond: a tap grants its coupons, plays the effect and takes the diamond away; the whole
// prop goes 2 s later and stays gone for the run.
#include "engine/render/MeshRenderer.h"
#include "props/PropControllerBase.h"

namespace pel {

class DimandController : public PropControllerBase {
 public:
  static constexpr double kRootOffSeconds = 2;

  /// Makes the tag "Diamand" place this behaviour (the first child is activated first).
  static void Register();

  /// The effect played when the diamond is taken: the prop root's second child.
  Ref<GameObject> particle;
  Ref<MeshRenderer> m_mesh;
  /// The diamond was tapped; it ignores later taps and wake-ups.
  bool isClick = false;

  /// Takes the effect and the renderer, then sleeps.
  void Init() override;
  void EnterPropArea() override;
  /// Grants (when it has coupons), shows the effect, hides the diamond; the root goes 2 s later.
  void OnMouseDown() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<DimandController>(*this); }
};

}  // namespace pel
