#pragma once
// The how-to panel opened from the main panel; either close button hides it.
#include "engine/ui/Button.h"
#include "ui/UIPanelBase.h"

namespace pel {

class UITeachPanel : public UIPanelBase {
 public:
  Ref<Button> m_btnClose1;
  Ref<Button> m_btnClose2;

  /// The base's rectangle and animation player, then "BtnClose1" and "BtnClose2" under the
  /// first child, each wired to hide.
  void Awake() override;
  /// The base hide, then deactivates the panel at once.
  void Hide(float waitTime, std::function<void()> action) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UITeachPanel>(*this); }

 private:
  Ref<Button> WireClose(const char* name);
};

}  // namespace pel
