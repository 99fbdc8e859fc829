#pragma once
// The treasure chest: a tap opens it and, after fresh headers from the host, grants its coupons;
// the whole prop goes 2 s after the tap and stays gone for the run.
#include "engine/anim/Animator.h"
#include "props/PropControllerBase.h"

namespace pel {

class TreatureController : public PropControllerBase {
 public:
  static constexpr double kRootOffSeconds = 2;
  static constexpr float kCouponScale = 3;

  /// Makes the tag "Treasure" place this behaviour.
  static void Register();

  /// The chest's animation player, with a state "Open".
  Ref<Animator> m_animator;
  bool isClick = false;

  /// A chest with coupons stands three times as large; then it sleeps.
  void Init() override;
  /// The first tap only: opens, asks for headers, then grants; the root goes 2 s later.
  void OnMouseDown() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<TreatureController>(*this); }

 private:
  void Grant();
};

}  // namespace pel
