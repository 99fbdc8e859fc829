#pragma once
// The red packet panel: the closed packet opens on a tap and claims the activity's coupons; the
// opened packet shows what was won.
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/UIPanelBase.h"

namespace pel {

class UIRedPackagePanel : public UIPanelBase {
 public:
  static constexpr const char* kExhaustedText = "已领完";
  /// Who asked for the grant, for those watching grants.
  static constexpr const char* kPanelName = "红包面板";

  /// The closed packet (first child; a button with its own animation player).
  Ref<GameObject> m_redPackage1;
  /// The opened packet (second child).
  Ref<GameObject> m_redPackage2;
  /// The text on the opened packet, hidden until the result is in.
  Ref<Text> m_redPackageText;
  Ref<Button> m_btnPackage;
  Ref<Button> m_btnUse;
  Ref<Button> m_BtnExit;
  int m_sceneId = 0;
  std::vector<int> m_coupons;

  /// Registers and takes its parts; connects the packet, "BtnUse" and "BtnExit".
  void Init() override;
  /// The base show with the activity's scene id and coupons; the closed packet appears.
  void Show(int sceneId, const std::vector<int>& coupons);
  /// Opens the packet and claims the coupons, once per show.
  void RedPackageClick();
  void OnBtnExitClick() { Hide(0, {}); }
  /// The base hide; then both packets, the use button and the panel go away.
  void Hide(float waitTime, std::function<void()> action) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIRedPackagePanel>(*this); }

 private:
  void ShowResults(const std::vector<struct GainResultListItem>& results);
  Routine ShowText();
  bool m_claimed = false;
  /// Counts the results shown; a fetched name is shown only for the latest.
  int m_textSerial = 0;
};

}  // namespace pel
