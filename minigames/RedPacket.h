#pragma once
// The store panel's small red packet: shows a discount for the shop; a tap opens it into the
// panel beside it.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace pel {

class RedPacket : public Behaviour<RedPacket> {
 public:
  /// Seconds from the tap to the opened panel.
  static constexpr double kOpenDelay = 0.25;

  Ref<GameObject> m_RedPacketPanel;
  Ref<Text> m_DescText;
  Ref<Image> img;
  Ref<Button> btn;
  Ref<Button> m_BtnBack;
  Ref<RectTransform> rect;

  /// Takes its own picture, button and rectangle and the sibling "RedPackagePanel" with its
  /// "DescText" and "BtnBack", and connects the two buttons.
  void Init();
  /// Shows the packet with a discount of 4 to 9 tenths for `shopname`.
  void Create(const std::string& shopname);
  void OnRedPackageClick();
  /// The back button's click; it does nothing.
  void ReceiveRedPacket() {}
  void OnDestroy() override;

 private:
  void Disconnect();
  int m_clickId = 0;
  int m_backId = 0;
};

}  // namespace pel
