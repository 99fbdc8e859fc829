#pragma once
// Coupons and who holds them: each user holds a coupon at most once, and a coupon's stock never
// goes below zero. A grant takes stock and records the holder in the request's transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendRecords.h"
#include "servers/backend/CatalogRecords.h"
#include "servers/backend/Database.h"

namespace pel::backend_server {

/// The `resourceType` of a scene resource that offers a coupon.
inline constexpr const char* kCouponResourceType = "coupon";

/// The coupon id a coupon resource names; nullopt for other resources or an id that is not decimal.
std::optional<int32_t> CouponIdOf(const ResourceItem& resource);

class CouponLedger {
 public:
  CouponLedger(Transaction& tx, const CatalogRecords& records) : tx_(tx), records_(records) {}

  bool Exists(int32_t couponId) const { return records_.CouponOf(couponId) != nullptr; }
  /// The coupon as `uid` sees it (count given out, held or not, still gainable); nullopt when unknown.
  std::optional<Coupon> Find(int32_t couponId, const std::string& uid);
  /// Whether `uid` can still gain the coupon, with the reason when not; nullopt when unknown.
  std::optional<CouponAvailable> Availability(int32_t couponId, const std::string& uid);
  /// Grants the coupons in order to `uid`, one result each, and names the granted ones; every id must exist.
  GainCoupon Gain(const std::string& uid, int32_t sceneId, const std::vector<int32_t>& couponIds);

 private:
  /// "success" or why the coupon was not granted.
  std::string GrantOne(const std::string& uid, int32_t sceneId, int32_t couponId);
  Transaction& tx_;
  const CatalogRecords& records_;
};

}  // namespace pel::backend_server
