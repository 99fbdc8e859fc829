#pragma once
// The hand-scan video prompt shown when the location is lost; hides itself 10 s after showing.
#include "ui/UITipsBase.h"

namespace pel {

class UIHandScanVideoTips : public UITipsBase {
 public:
  static constexpr double kShownSeconds = 10;

  /// The base show with `content`, then activates the tips (also when the base show is
  /// ignored); the automatic hide follows 10 s later.
  void Show(const TipsContent& content, std::function<void()> action) override;
  /// Deactivates the tips at once.
  void Hide(std::function<void()> action) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIHandScanVideoTips>(*this); }
};

}  // namespace pel
