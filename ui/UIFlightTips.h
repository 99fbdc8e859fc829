#pragma once
// The flight notice; the base show and hide.
#include "ui/UITipsBase.h"

namespace pel {

class UIFlightTips : public UITipsBase {
 public:
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIFlightTips>(*this); }
};

}  // namespace pel
