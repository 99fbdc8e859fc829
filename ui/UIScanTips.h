#pragma once
// The prompt to move the phone and scan the surroundings; hides itself 10 s after showing.
#include "ui/UITipsBase.h"

namespace pel {

class UIScanTips : public UITipsBase {
 public:
  static constexpr double kShownSeconds = 10;

  /// The base show with `content`; the automatic hide follows 10 s later.
  void Show(const TipsContent& content, std::function<void()> action) override;
  /// The base hide; the tips is deactivated when it completes, before `action` runs.
  void Hide(std::function<void()> action) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIScanTips>(*this); }
};

}  // namespace pel
