#pragma once
// The coupon-gained result: a modal tips over the dimmed backdrop, closed by its exit button.
#include "ui/UITipsBase.h"

namespace pel {

class UIGainCouponTips : public UITipsBase {
 public:
  /// Hides all panels, then the base show with `content`.
  void Show(const TipsContent& content, std::function<void()> action) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIGainCouponTips>(*this); }
};

}  // namespace pel
