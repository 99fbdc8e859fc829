#pragma once
// The count of AR content items found on the floor, shown once: its automatic hide (5 s after
// showing) leaves m_isShow set, so only an explicit Hide lets it show again.
#include "engine/ui/Text.h"
#include "ui/UITipsBase.h"

namespace pel {

class UIARCountTips : public UITipsBase {
 public:
  static constexpr double kShownSeconds = 5;

  bool m_isShow = false;

  /// Unless already shown: activates the tips with "附件发现了" + `content` + "个AR内容。".
  void Show(const TipsContent& content, std::function<void()> action) override;
  /// Clears m_isShow and deactivates the tips.
  void Hide(std::function<void()> action) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIARCountTips>(*this); }

 private:
  Text* CountText() const;
};

}  // namespace pel
