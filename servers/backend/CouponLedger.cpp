/*
 * Answers what a user may do with a coupon and grants coupons. Display fields come from the
 * catalog records, while stock and holders are read from the transaction's tables, so a Find after
 * a grant in the same transaction already shows it. Gain runs GrantOne for each id and collects
 * the outcomes.
 */
#include "servers/backend/CouponLedger.h"

#include <charconv>

namespace pel::backend_server {
namespace {

constexpr const char* kGranted = "success";
constexpr const char* kAlreadyGained = "already gained";
constexpr const char* kOutOfStock = "out of stock";

}  // namespace

std::optional<int32_t> CouponIdOf(const ResourceItem& resource) {
  if (resource.resourceType != kCouponResourceType) return std::nullopt;
  const std::string& text = resource.resourceId;
  int32_t id = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The whole text must be the number: "12" gives 12, while "12a", an empty text or a value beyond
  // int32_t gives nullopt.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

std::optional<Coupon> CouponLedger::Find(int32_t couponId, const std::string& uid) {
  const Coupon* record = records_.CouponOf(couponId);
  if (!record) return std::nullopt;
  Statement row = tx_.Query(
      "SELECT stock, (SELECT COUNT(*) FROM grants WHERE couponId = c.couponId), "
      "(SELECT userCouponId FROM grants WHERE couponId = c.couponId AND uid = ?) "
      "FROM coupons c WHERE couponId = ?",
      uid, couponId);
  if (!row.Step()) throw DatabaseError("coupon " + std::to_string(couponId) + " is gone");
  Coupon coupon = *record;
  const int64_t stock = row.Integer(0);
  coupon.gotQuantity = static_cast<int32_t>(row.Integer(1));
  // Without a grant the subquery is NULL, which reads as 0, so 0 stands for "not held".
  coupon.userCouponId = static_cast<int32_t>(row.Integer(2));
  coupon.isGained = coupon.userCouponId != 0 ? 1 : 0;
  coupon.isAllowGain = coupon.isGained == 0 && stock > 0 ? 1 : 0;
  return coupon;
}

std::optional<CouponAvailable> CouponLedger::Availability(int32_t couponId, const std::string& uid) {
  std::optional<Coupon> coupon = Find(couponId, uid);
  if (!coupon) return std::nullopt;
  if (coupon->isAllowGain) return CouponAvailable{1, "available"};
  return CouponAvailable{0, coupon->isGained ? kAlreadyGained : kOutOfStock};
}

GainCoupon CouponLedger::Gain(const std::string& uid, int32_t sceneId, const std::vector<int32_t>& couponIds) {
  GainCoupon result;
  for (int32_t couponId : couponIds) {
    std::string outcome = GrantOne(uid, sceneId, couponId);
    // Find is dereferenced unchecked, which relies on the caller passing known ids only.
    if (outcome == kGranted) result.availableList.push_back({couponId, Find(couponId, uid)->couponName});
    result.gainResultList.push_back({couponId, std::move(outcome)});
  }
  return result;
}

// The holder check comes first, so a repeated id takes no second unit: Gain with {7, 7} reports
// "success", then "already gained".
std::string CouponLedger::GrantOne(const std::string& uid, int32_t sceneId, int32_t couponId) {
  if (tx_.Query("SELECT 1 FROM grants WHERE couponId = ? AND uid = ?", couponId, uid).Step()) return kAlreadyGained;
  // Test and decrement are one statement; at stock 0 no row matches, the change count is 0 and
  // nothing is taken.
  if (tx_.Execute("UPDATE coupons SET stock = stock - 1 WHERE couponId = ? AND stock > 0", couponId) == 0) {
    return kOutOfStock;
  }
  tx_.Execute("INSERT INTO grants (couponId, uid, sceneId) VALUES (?, ?, ?)", couponId, uid, sceneId);
  return kGranted;
}

}  // namespace pel::backend_server
