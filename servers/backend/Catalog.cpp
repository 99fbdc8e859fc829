/*
 * Builds answers from the shared records and the asking user's coupons. Scene lists and store
 * cards start as copies of a record, and a CouponLedger working in the call's transaction supplies
 * the coupons put into them; the other lookups pass the records' answer on. The records serve all
 * calls, so anything specific to a user must go into a copy.
 */
#include "servers/backend/Catalog.h"

#include "servers/backend/CouponLedger.h"
#include "servers/backend/SeedRecords.h"

namespace pel::backend_server {
namespace {

Couponlist ToCouponlist(const Coupon& c) {
  auto text = [](int32_t value) { return std::to_string(value); };
  // Filled by position, so the order must match the fields of Couponlist; two swapped texts would
  // still compile. Numbers turn into text, 12 into "12".
  return {c.btnDisplayValue,  text(c.couponId),    c.couponName,        c.discountValue,  text(c.displayStatus),
          c.endValidDate,     text(c.gotQuantity), text(c.isAllowGain), text(c.isGained), text(c.isGoUse),
          text(c.relationId), c.startValidDate,    c.subTitle,          c.unit,           c.useRule};
}

}  // namespace

ModelListByAirport Catalog::ModelsOf(const std::string& airportCode, const std::string& floor) {
  return ModelListByAirport{records_.ModelsOf(airportCode, floor)};
}

std::optional<SceneListByModel> Catalog::ScenesOf(int32_t modelId, const std::string& uid) {
  const std::vector<SceneListItem>* scenes = records_.ScenesOf(modelId);
  // Null means an unknown model; an empty vector is a known model without scenes and gives an
  // empty list.
  if (!scenes) return std::nullopt;
  SceneListByModel result;
  CouponLedger ledger(tx_, records_);
  // Taken by value, because the coupons are added to the item itself.
  for (SceneListItem item : *scenes) {
    for (ResourceItem& resource : item.resourceList) {
      std::optional<int32_t> couponId = CouponIdOf(resource);
      // A resource without a coupon id, or with one the ledger does not find, keeps its list as it
      // was and does not fail the call.
      std::optional<Coupon> coupon = couponId ? ledger.Find(*couponId, uid) : std::nullopt;
      if (coupon) resource.couponList.push_back(std::move(*coupon));
    }
    result.sceneList.push_back(std::move(item));
  }
  return result;
}

bool Catalog::SceneExists(int32_t sceneId) { return records_.SceneExists(sceneId); }

std::optional<QueryStoreID> Catalog::StoreIdOf(const std::string& objectId) {
  std::optional<int32_t> storeId = records_.StoreIdOf(objectId);
  if (!storeId) return std::nullopt;
  return QueryStoreID{*storeId};
}

std::optional<StoreInfo> Catalog::StoreInfoOf(int32_t storeId, const std::string& uid) {
  const StoreSeed* store = records_.StoreOf(storeId);
  if (!store) return std::nullopt;
  StoreInfo info = store->info;
  // The id and the coupon list are set from the store's own id and couponIds, whatever the stored
  // card held.
  info.storeId = std::to_string(store->storeId);
  info.couponList.clear();
  CouponLedger ledger(tx_, records_);
  for (int32_t couponId : store->couponIds) {
    // Unknown coupons are left out: for ids 3 and 8 with 8 unknown, the card lists only 3.
    if (std::optional<Coupon> coupon = ledger.Find(couponId, uid)) info.couponList.push_back(ToCouponlist(*coupon));
  }
  return info;
}

}  // namespace pel::backend_server
