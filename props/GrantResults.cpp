/*
 * Turns a coupon grant's answer into a tip or toast, log lines and a report to the observer. The
 * single and several paths first sort out refusals, then pass granted ids through WithCouponName,
 * which may answer at once or later, and show and report from its callback. The toast path needs
 * no name and finishes before it returns. A missing tips manager or toast does not stop the
 * report.
 */
#include "props/GrantResults.h"

#include <memory>

#include "backend/NetWorkManager.h"
#include "core/GameMgr.h"
#include "engine/core/Debug.h"
#include "engine/text/Utf16.h"
#include "ui/UIMgr.h"
#include "ui/UITipsMgr.h"
#include "ui/UIToastTips.h"

namespace pel {
namespace {

void LogResult(const GainResultListItem& result) {
  const char* line = GrantResults::IsGranted(result) ? "领券成功：---" : "领券失败：---";
  Debug::LogError(line + std::to_string(result.couponId));
}

/// Several names being fetched at once; the text is whole once every one has arrived.
struct NameCollection {
  std::vector<std::string> names;
  size_t missing = 0;
  // Every name ends with a break, the last too: "A" and "B" give "A\nB\n".
  std::string Joined() const {
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    return text;
  }
};

}  // namespace

bool GrantResults::IsGranted(const GainResultListItem& result) { return result.gainResult == kGranted; }

// Counts UTF-16 units, not bytes: a Chinese character usually takes one unit, an emoji often two.
std::string GrantResults::CutName(const std::string& name) { return Utf16Substring(name, 0, kNameUnits); }

void GrantResults::WithCouponName(int couponId, std::function<void(const std::string&)> action) {
  GameMgr* game = GameMgr::Instance();
  if (!game || !action) return;
  if (auto known = game->couponDic.find(couponId); known != game->couponDic.end()) {
    // Runs before this method returns, so callers must have their state ready before they call.
    action(known->second.couponName);
    return;
  }
  NetWorkManager::Instance()->QueryCouponInfo(couponId, [action](const std::optional<Coupon>& coupon) {
    if (coupon) action(coupon->couponName);
  });
}

void GrantResults::ShowSingle(const std::string& prop, const GainCoupon& answer, std::function<void()> closed) {
  if (answer.gainResultList.empty()) return;
  // Copied, because the callback below may run after `answer` is gone.
  const GainResultListItem first = answer.gainResultList.front();
  LogResult(first);
  if (!IsGranted(first)) {
    if (UITipsMgr* tips = UIMgr::Tips()) tips->SetNoCouponTipsState(true, std::string(kSoldOut), std::move(closed));
    Report(prop, {first}, kSoldOut);
    return;
  }
  WithCouponName(first.couponId, [prop, first, closed](const std::string& name) {
    // The length is tested on the uncut name: 15 units are shown as they are, 16 are cut to at
    // most 15 and followed by a break.
    const std::string shown = Utf16Length(name) > kNameUnits ? CutName(name) + "\n" : name;
    if (UITipsMgr* tips = UIMgr::Tips()) tips->SetGainCouponTipsState(true, shown, closed);
    Report(prop, {first}, shown);
  });
}

void GrantResults::ShowSeveral(const std::string& prop, const GainCoupon& answer, std::function<void()> nothingClosed) {
  const std::vector<GainResultListItem> results = answer.gainResultList;
  auto collection = std::make_shared<NameCollection>();
  std::vector<int> granted;
  for (const GainResultListItem& result : results) {
    LogResult(result);
    if (IsGranted(result)) granted.push_back(result.couponId);
  }
  if (granted.empty()) {
    if (UITipsMgr* tips = UIMgr::Tips()) tips->SetNoCouponTipsState(true, std::string(kNothingGranted), nothingClosed);
    Report(prop, results, kNothingGranted);
    return;
  }
  collection->names.resize(granted.size());
  // Set in full before the loop, as a cached name calls back inside it. With two grants and the
  // first one cached, the count goes from 2 to 1 and nothing shows until the second name arrives.
  collection->missing = granted.size();
  for (size_t i = 0; i < granted.size(); ++i) {
    WithCouponName(granted[i], [prop, results, collection, i](const std::string& name) {
      // Writing to slot i keeps the names in grant order, whatever order the answers come in.
      collection->names[i] = CutName(name);
      if (--collection->missing > 0) return;
      const std::string shown = collection->Joined();
      if (UITipsMgr* tips = UIMgr::Tips()) tips->SetGainCouponTipsState(true, shown, {});
      Report(prop, results, shown);
    });
  }
}

void GrantResults::ShowToast(const std::string& prop, const GainCoupon& answer) {
  if (answer.gainResultList.empty()) return;
  const GainResultListItem& first = answer.gainResultList.front();
  const bool granted = IsGranted(first);
  Debug::LogError((granted ? "领券成功:" : "领券失败:") + std::to_string(first.couponId));
  const char* shown = granted ? kToastGranted : kToastFailed;
  UITipsMgr* tips = UIMgr::Tips();
  if (UIToastTips* toast = tips ? tips->m_UIToastTips.Get() : nullptr) toast->Show(std::string(shown), {});
  Report(prop, {first}, shown);
}

void GrantResults::Report(const std::string& prop, const std::vector<GainResultListItem>& results, const std::string& shown) {
  if (!observer) return;
  // One call per result, all with the same text, so a chest with mixed results reports its refused
  // coupons next to the granted names.
  for (const GainResultListItem& result : results) observer({prop, result.couponId, IsGranted(result), shown});
}

}  // namespace pel
