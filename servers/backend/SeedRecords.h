#pragma once
// The seed files of a sample airport. A seed folder holds "coupons.json", "stores.json" and, for
// every floor, "<airport>/<floor>/models.json" and "<airport>/<floor>/scenes.json".
#include <cstdint>
#include <string>
#include <vector>

#include "backend/BackendRecords.h"

namespace pel::backend_server {

/// One coupon of the catalogue with its stock and the users who hold it already.
struct CouponSeed {
  /// Coupons left to grant, not counting those in `grantedTo`.
  int32_t stock = 0;
  /// The `uid`s that were granted the coupon before the first start.
  std::vector<std::string> grantedTo;
  /// The coupon's display fields; the per-user fields are computed when it is answered.
  Coupon coupon;
  PEL_RECORD(CouponSeed, stock, grantedTo, coupon)
};

struct CouponSeedFile {
  std::vector<CouponSeed> coupons;
  PEL_RECORD(CouponSeedFile, coupons)
};

/// One shop of the floor model.
struct StoreSeed {
  int32_t storeId = 0;
  /// The name of the shop's object in the floor model.
  std::string objectId;
  /// The coupons listed on the store card, in order.
  std::vector<int32_t> couponIds;
  /// The store card; its `storeId` and `couponList` are filled when it is answered.
  StoreInfo info;
  PEL_RECORD(StoreSeed, storeId, objectId, couponIds, info)
};

struct StoreSeedFile {
  std::vector<StoreSeed> stores;
  PEL_RECORD(StoreSeedFile, stores)
};

}  // namespace pel::backend_server
