#pragma once
// A drawing zone: while the user is inside, the main panel offers drawing and strokes hang
// under the zone, so they stay where they were drawn and come back on the next visit.
#include "props/PropControllerBase.h"

namespace pel {

class DrawLineController : public PropControllerBase {
 public:
  /// Makes the tag "DrawLine" place this behaviour (without coupons).
  static void Register();

  /// Sleeps until the user comes near.
  void Init() override;
  /// Wakes the zone, makes it the strokes' root and shows the drawing button.
  void EnterPropArea() override;
  /// Hides the drawing button and panel, drops the strokes' root and puts the zone to sleep.
  void ExitPropArea() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<DrawLineController>(*this); }
};

}  // namespace pel
