#include "servers/backend/Catalog.h"

#include "servers/backend/CouponLedger.h"
#include "servers/backend/SeedRecords.h"
#include "servers/backend/StoredRecord.h"

namespace pel::backend_server {
namespace {

Couponlist ToCouponlist(const Coupon& c) {
  auto text = [](int32_t value) { return std::to_string(value); };
  return {c.btnDisplayValue,  text(c.couponId),    c.couponName,        c.discountValue,  text(c.displayStatus),
          c.endValidDate,     text(c.gotQuantity), text(c.isAllowGain), text(c.isGained), text(c.isGoUse),
          text(c.relationId), c.startValidDate,    c.subTitle,          c.unit,           c.useRule};
}

}  // namespace

ModelListByAirport Catalog::ModelsOf(const std::string& airportCode, const std::string& floor) {
  ModelListByAirport result;
  Statement rows =
      tx_.Query("SELECT record FROM models WHERE airportCode = ? AND floor = ? ORDER BY position", airportCode, floor);
  while (rows.Step()) result.modelList.push_back(ReadStored<ModelListItem>(rows.Text(0)));
  return result;
}

std::optional<SceneListByModel> Catalog::ScenesOf(int32_t modelId, const std::string& uid) {
  if (!tx_.Query("SELECT 1 FROM models WHERE modelId = ?", modelId).Step()) return std::nullopt;
  SceneListByModel result;
  CouponLedger ledger(tx_);
  Statement rows = tx_.Query("SELECT record FROM scenes WHERE modelId = ? ORDER BY position", modelId);
  while (rows.Step()) {
    SceneListItem item = ReadStored<SceneListItem>(rows.Text(0));
    for (ResourceItem& resource : item.resourceList) {
      std::optional<int32_t> couponId = CouponIdOf(resource);
      std::optional<Coupon> coupon = couponId ? ledger.Find(*couponId, uid) : std::nullopt;
      if (coupon) resource.couponList.push_back(std::move(*coupon));
    }
    result.sceneList.push_back(std::move(item));
  }
  return result;
}

bool Catalog::SceneExists(int32_t sceneId) {
  return tx_.Query("SELECT 1 FROM scenes WHERE arSceneId = ?", sceneId).Step();
}

std::optional<QueryStoreID> Catalog::StoreIdOf(const std::string& objectId) {
  Statement row = tx_.Query("SELECT storeId FROM stores WHERE objectId = ?", objectId);
  if (!row.Step()) return std::nullopt;
  return QueryStoreID{static_cast<int32_t>(row.Integer(0))};
}

std::optional<StoreInfo> Catalog::StoreInfoOf(int32_t storeId, const std::string& uid) {
  Statement row = tx_.Query("SELECT record FROM stores WHERE storeId = ?", storeId);
  if (!row.Step()) return std::nullopt;
  StoreSeed store = ReadStored<StoreSeed>(row.Text(0));
  StoreInfo info = std::move(store.info);
  info.storeId = std::to_string(store.storeId);
  info.couponList.clear();
  CouponLedger ledger(tx_);
  for (int32_t couponId : store.couponIds) {
    if (std::optional<Coupon> coupon = ledger.Find(couponId, uid)) info.couponList.push_back(ToCouponlist(*coupon));
  }
  return info;
}

}  // namespace pel::backend_server
