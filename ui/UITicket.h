#pragma once
// The ticket panel: one coupon of a ticket stand (name, value, subtitle, validity dates) and a
// button that claims it, once.
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "ui/UIPanelBase.h"

namespace pel {

class TicketController;

class UITicket : public UIPanelBase {
 public:
  /// Who asked for a grant, for those watching grants, when the stand has no name.
  static constexpr const char* kTicketStandName = "ticket";
  /// A calendar date.
  struct Date {
    int year = 1, month = 1, day = 1;
  };

  Ref<RawImage> m_Icon;
  Ref<Text> m_name;
  Ref<Text> m_type;
  Ref<Text> m_price;
  Ref<Text> m_desc;
  Ref<Text> m_useTime;
  Ref<Text> m_time;
  Ref<Text> m_phone;
  Ref<Button> m_btnGet;
  Ref<Button> m_btnBack;
  Ref<GameObject> m_root;
  Ref<TicketController> ticketController;
  int sceneId = 0;
  int couponId = 0;

  /// Registers, takes "BG" and its texts and buttons, and opens with every ticket tapped.
  void Init() override;
  /// Shows `ticket`'s coupon; the ticket may go at the end of the frame, so all is copied.
  void SetContent(TicketController& ticket);
  /// The local date of a stamp of 13 digits (milliseconds) or 10 (seconds) since 1970; any other
  /// stamp gives the smallest date, 0001-01-01.
  static Date ConvertToDateTime(const std::string& timestamp);
  /// "yyyy-MM-dd".
  static std::string FormatDate(const Date& date);
  /// Claims the coupon and hides; nothing while a coupon result is up or after the first claim.
  void OnBtnGetClick();
  void OnBtnBackClick() { Hide(0, {}); }
  void HidePanel() { Hide(0, {}); }
  /// The base hide; 0.3 s after its animation the panel goes.
  void Hide(float waitTime, std::function<void()> action) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UITicket>(*this); }

 private:
  void ShowResult(const struct GainCoupon& answer);
  bool claimed_ = false;
  std::string standName_ = kTicketStandName;
};

}  // namespace pel
