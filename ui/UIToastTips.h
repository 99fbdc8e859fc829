#pragma once
// A short message; hides itself 2 s after showing. A second message within those 2 s replaces
// the text and goes with the first timer.
#include "engine/ui/Text.h"
#include "ui/UITipsBase.h"

namespace pel {

class UIToastTips : public UITipsBase {
 public:
  static constexpr double kShownSeconds = 2;

  /// The text of the first child.
  Ref<Text> text;

  /// The base lookups, then the text.
  void Init() override;
  /// Activates the tips with `content` as its text; the automatic hide follows 2 s later.
  void Show(const TipsContent& content, std::function<void()> action) override;
  /// Deactivates the tips at once.
  void Hide(std::function<void()> action) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIToastTips>(*this); }
};

}  // namespace pel
