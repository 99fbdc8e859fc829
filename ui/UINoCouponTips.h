#pragma once
// The failed-grant result; shows and hides exactly as the coupon-gained tips.
#include "ui/UIGainCouponTips.h"

namespace pel {

class UINoCouponTips : public UIGainCouponTips {
 public:
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UINoCouponTips>(*this); }
};

}  // namespace pel
