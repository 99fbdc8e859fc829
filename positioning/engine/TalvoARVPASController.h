#pragma once
// The positioning facade's component in the AR scenes: it makes the package act as Android.
#include "positioning/engine/VPASControllerInterface.h"

namespace pel {

class TalvoARVPASController : public VPASControllerInterface {
 public:
  void Awake() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<TalvoARVPASController>(*this); }
};

}  // namespace pel
