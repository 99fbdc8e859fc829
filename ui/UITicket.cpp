/*
 * Fills a panel from one coupon, requests its grant over the network and passes the outcome to the
 * coupon tips. Init wires the buttons and installs the hook through which a ticket fills and then
 * shows this panel. SetContent has to run before a claim, because it stores the coupon, scene and
 * stand name that OnBtnGetClick and ShowResult read. Callbacks hold a Ref to the panel and test
 * it, so one that fires after the panel is gone does nothing to it.
 */
#include "ui/UITicket.h"

#include <algorithm>
#include <ctime>

#include "backend/NetWorkManager.h"
#include "core/GameMgr.h"
#include "engine/core/Debug.h"
#include "props/GrantResults.h"
#include "props/TicketController.h"
#include "props/TicketGenerator.h"
#include "ui/UIChildren.h"
#include "ui/UIGainCouponTips.h"
#include "ui/UIMgr.h"
#include "ui/UINoCouponTips.h"
#include "ui/UITipsMgr.h"

namespace pel {
namespace {

void SetText(const Ref<Text>& text, const std::string& value) {
  if (text) text->text = value;
}

bool Showing(const UITipsBase* tips) { return tips && tips->gameObject()->activeSelf(); }

bool CouponResultUp() {
  UITipsMgr* tips = UIMgr::Tips();
  return tips && (Showing(tips->m_UIGainCouponTips.Get()) || Showing(tips->m_UINoCouponTips.Get()));
}

bool AllDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void UITicket::Init() {
  UIPanelBase::Init();
  Transform* bg = transform().Find("BG");
  if (!bg) {
    Debug::LogError("UITicket: no BG");
    return;
  }
  m_root = bg->gameObject();
  m_name = FindInDescendants<Text>(*bg, "NameText");
  // Without "Content" the price, description and dates stay unbound; SetText skips unbound texts,
  // so the panel still opens.
  if (Transform* content = bg->Find("Content")) {
    m_price = FindInDescendants<Text>(*content, "PriceText");
    m_desc = FindInDescendants<Text>(*content, "DescText");
    m_useTime = FindInDescendants<Text>(*content, "UseTimeText");
  }
  m_btnGet = FindInDescendants<Button>(*bg, "BtnGet");
  m_btnBack = FindInDescendants<Button>(*bg, "BtnBack");
  Ref<UITicket> self(this);
  if (m_btnGet) m_btnGet->onClick.AddListener([self] {
    if (self) self->OnBtnGetClick();
  });
  if (m_btnBack) m_btnBack->onClick.AddListener([self] {
    if (self) self->OnBtnBackClick();
  });
  // The hook is shared by all tickets, so the panel initialised last receives them. Filling comes
  // before showing, so the previous coupon is not seen.
  TicketController::openTicketPanel = [self](TicketController& ticket) {
    if (!self) return;
    self->SetContent(ticket);
    self->Show(0, {});
  };
}

void UITicket::SetContent(TicketController& ticket) {
  ticketController = Ref<TicketController>(&ticket);
  const Coupon& coupon = ticket.coupon;
  SetText(m_name, coupon.couponName);
  SetText(m_price, coupon.discountValue + coupon.unit);
  SetText(m_desc, coupon.subTitle);
  SetText(m_useTime, FormatDate(ConvertToDateTime(coupon.startValidDate)) + "-" +
                         FormatDate(ConvertToDateTime(coupon.endValidDate)));
  TicketGenerator* stand = ticket.ticketGenerator.Get();
  // The stand's scene takes precedence; the ticket's own is used only when it has no stand.
  sceneId = stand ? stand->sceneId : ticket.sceneId;
  standName_ = stand && !stand->propName.empty() ? stand->propName : kTicketStandName;
  couponId = coupon.couponId;
  // New content allows a new claim, even for the same coupon.
  claimed_ = false;
}

UITicket::Date UITicket::ConvertToDateTime(const std::string& timestamp) {
  // The length test also rejects an empty text, which AllDigits accepts, and keeps the number
  // within long long, so stoll cannot overflow.
  if ((timestamp.size() != 13 && timestamp.size() != 10) || !AllDigits(timestamp)) return {};
  long long value = std::stoll(timestamp);
  // "1700000000000" has 13 digits and becomes 1700000000 seconds, which is 2023-11-14 in UTC; the
  // local date may differ by a day.
  const std::time_t seconds = static_cast<std::time_t>(timestamp.size() == 13 ? value / 1000 : value);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return {};
  // tm counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string UITicket::FormatDate(const Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

void UITicket::OnBtnGetClick() {
  if (CouponResultUp() || claimed_) return;
  // Set before the request, so a second tap while the panel is still hiding sends nothing.
  claimed_ = true;
  Ref<UITicket> self(this);
  NetWorkManager::Instance()->GainCoupon(sceneId, {couponId}, [self](const std::optional<GainCoupon>& answer) {
    if (self && answer) self->ShowResult(*answer);
  });
  Hide(0, {});
}

void UITicket::ShowResult(const GainCoupon& answer) {
  // An answer without results shows no tips and leaves the panel as it is.
  if (answer.gainResultList.empty()) return;
  const GainResultListItem& first = answer.gainResultList.front();
  Ref<UITicket> self(this);
  auto close = [self] {
    if (self) self->HidePanel();
  };
  if (!GrantResults::IsGranted(first)) {
    GrantResults::ShowInTips(false, standName_, {first}, GrantResults::kSoldOut, close);
    Debug::LogError("领券失败：" + std::to_string(couponId));
    return;
  }
  GameMgr* game = GameMgr::Instance();
  // Without a GameMgr the iterator is a mere placeholder; the test below checks game first and so
  // never compares it.
  auto known = game ? game->couponDic.find(first.couponId) : decltype(game->couponDic.end()){};
  if (game && known != game->couponDic.end()) {
    GrantResults::ShowInTips(true, standName_, {first}, GrantResults::CutName(known->second.couponName), close);
  } else {
    // A granted coupon missing from couponDic has no name to show, so the grant is only reported.
    GrantResults::Report(standName_, {first}, "");
  }
  Debug::LogError("领券成功：---" + std::to_string(couponId));
}

void UITicket::Hide(float waitTime, std::function<void()> action) {
  Ref<UITicket> self(this);
  UIPanelBase::Hide(waitTime, [self, action = std::move(action)] {
    if (action) action();
    if (!self) return;
    // The caller's action runs first, even if the panel is gone. Deactivation waits a further 0.3
    // s, and isMove is cleared only then.
    UIMgr::RunLater(*self, 0.3, [self] {
      if (!self) return;
      self->isMove = false;
      self->gameObject()->SetActive(false);
    });
  });
}

}  // namespace pel
