#pragma once
// The full-screen red packet: the first tap opens it, the second claims the coupon.
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"

namespace pel {

class RedPackage3D : public Behaviour<RedPackage3D> {
 public:
  enum RedPackageStage { close = 0, open = 1 };
  /// From the "Click" to the closed packet disappearing.
  static constexpr double kOpenSeconds = 1.9;

  Ref<GameObject> m_RedPackageObj;
  Ref<MeshRenderer> m_CouponMesh;
  /// The coupon picture once loaded.
  std::shared_ptr<Texture> defaultTex;
  /// States "Show", "Click", "Idle".
  Ref<Animator> m_Animator;
  RedPackageStage redPackageStage = close;

  /// Activates the parent, plays "Show", closed.
  void Show();
  /// Deactivates the parent, brings the closed packet back, plays "Idle".
  void Hide();
  /// Shows `picture` as the coupon's main and emission textures and keeps it.
  void SetCouponTexture(std::shared_ptr<Texture> picture);
  void OnMouseDown() override;

 private:
  void Play(const char* state);
};

}  // namespace pel
