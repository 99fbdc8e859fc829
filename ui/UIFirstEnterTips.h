#pragma once
// The first-visit guide; hides itself 5 s after showing or when its button is tapped.
#include "engine/ui/Button.h"
#include "ui/UITipsBase.h"

namespace pel {

class UIFirstEnterTips : public UITipsBase {
 public:
  static constexpr double kShownSeconds = 5;

  /// The button inside the first child; a tap hides the tips.
  Ref<Button> m_btn;

  /// The base lookups, then the button.
  void Init() override;
  /// Activates the tips; the automatic hide follows 5 s later.
  void Show(const TipsContent& content, std::function<void()> action) override;
  /// Deactivates the tips at once.
  void Hide(std::function<void()> action) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIFirstEnterTips>(*this); }
};

}  // namespace pel
