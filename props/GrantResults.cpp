/*
 * Turns the backend's answer to a coupon grant into what the user sees and what the observer is
 * told. A single or multiple grant logs its results, resolves coupon names from the cache or by
 * query, and ends in the tips, which report once their show completes. The toast path needs no
 * names and reports directly. While a chest's names are being gathered, the name callbacks and a
 * timer share one heap-held collection whose counter and flag are unlocked, so they must all run
 * on one thread.
 */
#include "props/GrantResults.h"

#include <memory>
#include <optional>
#include <utility>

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

/// The names of a chest's granted coupons, shown once all have arrived or the wait is over.
struct NameCollection {
  std::string prop;
  // Every result of the answer, refused ones included, so the report covers more than the names
  // listed in the text.
  std::vector<GainResultListItem> results;
  std::vector<int> ids;
  // Parallel to ids: names[i] belongs to ids[i] and stays empty until its name arrives.
  std::vector<std::optional<std::string>> names;
  size_t missing = 0;
  bool shown = false;
  void Show() {
    // Both the last name and the timer call this; whichever comes second finds the flag set and
    // does nothing.
    if (std::exchange(shown, true)) return;
    std::string text;
    for (size_t i = 0; i < ids.size(); ++i) text += names[i].value_or(std::to_string(ids[i])) + "\n";
    GrantResults::ShowInTips(true, prop, results, text);
  }
};

}  // namespace

bool GrantResults::IsGranted(const GainResultListItem& result) { return result.gainResult == kGranted; }

std::string GrantResults::CutName(const std::string& name) { return Utf16Substring(name, 0, kNameUnits); }

void GrantResults::WithCouponName(int couponId, std::function<void(const std::string&)> action) {
  GameMgr* game = GameMgr::Instance();
  if (!game || !action) return;
  if (auto known = game->couponDic.find(couponId); known != game->couponDic.end()) {
    action(known->second.couponName);
    return;
  }
  NetWorkManager::Instance()->QueryCouponInfo(couponId, [action](const std::optional<Coupon>& coupon) {
    if (coupon) action(coupon->couponName);
  });
}

void GrantResults::ShowSingle(const std::string& prop, const GainCoupon& answer, std::function<void()> closed) {
  if (answer.gainResultList.empty()) return;
  // Copied because the name may arrive after the caller's answer is gone.
  const GainResultListItem first = answer.gainResultList.front();
  LogResult(first);
  if (!IsGranted(first)) {
    ShowInTips(false, prop, {first}, kSoldOut, std::move(closed));
    return;
  }
  WithCouponName(first.couponId, [prop, first, closed](const std::string& name) {
    // A 16-unit name is cut and gets a line break; one of exactly 15 units passes unchanged.
    const std::string shown = Utf16Length(name) > kNameUnits ? CutName(name) + "\n" : name;
    ShowInTips(true, prop, {first}, shown, closed);
  });
}

void GrantResults::ShowSeveral(const std::string& prop, const GainCoupon& answer, std::function<void()> nothingClosed) {
  auto collection = std::make_shared<NameCollection>();
  collection->prop = prop;
  collection->results = answer.gainResultList;
  for (const GainResultListItem& result : answer.gainResultList) {
    LogResult(result);
    if (IsGranted(result)) collection->ids.push_back(result.couponId);
  }
  if (collection->ids.empty()) {
    ShowInTips(false, prop, collection->results, kNothingGranted, std::move(nothingClosed));
    return;
  }
  // Slots and counter must be complete before the loop below, since a cached name calls back at
  // once. With three coupons, two of them cached, missing goes 3, 2, 1 and the query's answer
  // brings it to 0; counting up inside the loop would show the tips after the first cached name.
  collection->names.resize(collection->ids.size());
  collection->missing = collection->ids.size();
  // A name whose fetch fails never arrives; the chest shows the others rather than nothing.
  if (UIMgr* root = UIMgr::Instance()) UIMgr::RunLater(*root, kNameWaitSeconds, [collection] { collection->Show(); });
  for (size_t i = 0; i < collection->ids.size(); ++i) {
    WithCouponName(collection->ids[i], [collection, i](const std::string& name) {
      collection->names[i] = CutName(name);
      if (--collection->missing == 0) collection->Show();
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
  // Reported as soon as the toast has been requested, without waiting for a completion as the tips
  // do.
  Report(prop, {first}, shown);
}

void GrantResults::ShowInTips(bool granted, const std::string& prop, std::vector<GainResultListItem> results,
                              const std::string& text, std::function<void()> closed) {
  UITipsMgr* tips = UIMgr::Tips();
  // Without the tips manager nothing is reported and `closed` never runs, so callers can't rely on
  // it for essential cleanup.
  if (!tips) return;
  auto shown = [prop, results = std::move(results), text, closed = std::move(closed)] {
    Report(prop, results, text);
    if (closed) closed();
  };
  if (granted) {
    tips->SetGainCouponTipsState(true, text, std::move(shown));
  } else {
    tips->SetNoCouponTipsState(true, text, std::move(shown));
  }
}

void GrantResults::Report(const std::string& prop, const std::vector<GainResultListItem>& results, const std::string& shown) {
  if (!observer) return;
  for (const GainResultListItem& result : results) observer({prop, result.couponId, IsGranted(result), shown});
}

}  // namespace pel
