#pragma once
// How a coupon grant's answer is shown: which tips or toast, which text, which log lines. Used by
// the coupon props, and by the mini-games and panels that grant coupons.
//
// A result is granted only when its `gainResult` is "success". A granted coupon is shown by its
// `couponName` from GameMgr::couponDic, fetched first when missing; names are cut to 15 UTF-16
// units. Nothing is shown for a grant that never answers. Results shown in tips count as shown
// (for the observer) once the tips' show has completed, so a show the tips ignore is not counted.
#include <functional>
#include <string>
#include <vector>

#include "backend/BackendRecords.h"

namespace pel {

/// One coupon's result as the user saw it.
struct GrantShown {
  /// Name of whatever asked for the grant (the prop's or the game's name).
  std::string prop;
  int couponId = 0;
  bool granted = false;
  /// The text of the tips or toast that showed the grant ("" for none).
  std::string shown;
};

class GrantResults {
 public:
  static constexpr size_t kNameUnits = 15;
  static constexpr const char* kGranted = "success";
  static constexpr const char* kSoldOut = "已领完";
  static constexpr const char* kNothingGranted = "哇啊，空空如也！";
  static constexpr const char* kToastGranted = "领取成功";
  static constexpr const char* kToastFailed = "领取失败";
  /// How long the chest waits for its coupons' names before showing what it has.
  static constexpr double kNameWaitSeconds = 5;

  /// Whether `result` is a grant.
  static bool IsGranted(const GainResultListItem& result);
  /// The first 15 UTF-16 units of `name`, 14 when the 15th unit would split a character.
  static std::string CutName(const std::string& name);
  /// Runs `action` with the coupon's `couponName`: at once when couponDic holds it, else when
  /// QueryCouponInfo answers (which adds it); never when that query fails.
  static void WithCouponName(int couponId, std::function<void(const std::string&)> action);

  /// One coupon (the diamond): the first result only. Granted: the gain tips with the name (cut
  /// names with a line break after them), log "领券成功：---" + id; else the no-coupon tips with
  /// "已领完", log "领券失败：---" + id. An empty result list shows nothing. `closed` runs when the
  /// tips' show completes.
  static void ShowSingle(const std::string& prop, const GainCoupon& answer, std::function<void()> closed = {});
  /// Several coupons (the chest): one log line per result; the gain tips with every granted
  /// name followed by a line break, once all names are known or after kNameWaitSeconds, with
  /// the coupon id in place of a name that has not arrived; none granted (also an empty list):
  /// the no-coupon tips with "哇啊，空空如也！", whose show completion runs `nothingClosed`.
  static void ShowSeveral(const std::string& prop, const GainCoupon& answer, std::function<void()> nothingClosed = {});
  /// The red packet: the toast "领取成功" or "领取失败" from the first result, log "领券成功:" or
  /// "领券失败:" + its id. An empty result list shows nothing.
  static void ShowToast(const std::string& prop, const GainCoupon& answer);

  /// Shows `text` in the gain tips (`granted`) or the no-coupon tips; once their show completes,
  /// `results` count as shown with `text` and `closed` runs.
  static void ShowInTips(bool granted, const std::string& prop, std::vector<GainResultListItem> results,
                         const std::string& text, std::function<void()> closed = {});

  /// Told of every result shown, with its text; for tools that watch a run. Main thread only.
  static inline std::function<void(const GrantShown&)> observer;
  /// Tells the observer of `results` shown with `shown`; for callers that show grants their own way.
  static void Report(const std::string& prop, const std::vector<GainResultListItem>& results, const std::string& shown);
};

}  // namespace pel
