#pragma once
// The notice that the positioning signal is weak; hides itself 5 s after showing.
#include "ui/UITipsBase.h"

namespace pel {

class UISignalTips : public UITipsBase {
 public:
  static constexpr double kShownSeconds = 5;

  /// The base show; the automatic hide follows 5 s later.
  void Show(const TipsContent& content, std::function<void()> action) override;
  /// Deactivates the tips at once.
  void Hide(std::function<void()> action) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UISignalTips>(*this); }
};

}  // namespace pel
