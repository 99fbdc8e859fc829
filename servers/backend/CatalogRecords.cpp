/*
 * Fills lookup maps from four tables in the constructor and afterwards only searches them. Each
 * row's record is parsed and its content paths are made absolute at load time, so lookups do
 * neither. Nothing changes the maps later, so the references and pointers handed out stay valid
 * for as long as this object lives, and several threads can search at once.
 */
#include "servers/backend/CatalogRecords.h"

#include "servers/backend/StoredRecord.h"

namespace pel::backend_server {

CatalogRecords::CatalogRecords(Transaction& tx, const ContentUrls& urls) {
  // The rows are appended as they come, so this ordering is what gives each floor's list its
  // order.
  Statement models = tx.Query("SELECT modelId, airportCode, floor, record FROM models ORDER BY position");
  while (models.Step()) {
    models_[{models.Text(1), models.Text(2)}].push_back(urls.Absolute(ReadStored<ModelListItem>(models.Text(3))));
    // The bare lookup creates an empty list, so a model without scenes is still known: ScenesOf
    // returns an empty vector for it, not null.
    scenes_[static_cast<int32_t>(models.Integer(0))];
  }
  Statement scenes = tx.Query("SELECT arSceneId, modelId, record FROM scenes ORDER BY position");
  while (scenes.Step()) {
    sceneIds_.insert(static_cast<int32_t>(scenes.Integer(0)));
    scenes_[static_cast<int32_t>(scenes.Integer(1))].push_back(
        urls.Absolute(ReadStored<SceneListItem>(scenes.Text(2))));
  }
  // Needs no ordering, since coupons are only looked up by id; the same goes for the stores.
  Statement coupons = tx.Query("SELECT couponId, record FROM coupons");
  while (coupons.Step())
    coupons_.emplace(static_cast<int32_t>(coupons.Integer(0)), urls.Absolute(ReadStored<Coupon>(coupons.Text(1))));
  Statement stores = tx.Query("SELECT storeId, objectId, record FROM stores");
  while (stores.Step()) {
    const auto storeId = static_cast<int32_t>(stores.Integer(0));
    stores_.emplace(storeId, urls.Absolute(ReadStored<StoreSeed>(stores.Text(2))));
    // emplace would keep the first store for a repeated objectId, but the table declares that
    // column unique.
    storeIds_.emplace(stores.Text(1), storeId);
  }
}

const std::vector<ModelListItem>& CatalogRecords::ModelsOf(const std::string& airportCode,
                                                           const std::string& floor) const {
  // Static because the method returns a reference, which must still be valid after the return when
  // the floor has no entry.
  static const std::vector<ModelListItem> none;
  auto found = models_.find({airportCode, floor});
  return found == models_.end() ? none : found->second;
}

const std::vector<SceneListItem>* CatalogRecords::ScenesOf(int32_t modelId) const {
  auto found = scenes_.find(modelId);
  return found == scenes_.end() ? nullptr : &found->second;
}

const Coupon* CatalogRecords::CouponOf(int32_t couponId) const {
  auto found = coupons_.find(couponId);
  return found == coupons_.end() ? nullptr : &found->second;
}

const StoreSeed* CatalogRecords::StoreOf(int32_t storeId) const {
  auto found = stores_.find(storeId);
  return found == stores_.end() ? nullptr : &found->second;
}

std::optional<int32_t> CatalogRecords::StoreIdOf(const std::string& objectId) const {
  auto found = storeIds_.find(objectId);
  // Unlike its neighbours this returns a copy of the id, so the caller holds nothing that points
  // into the map.
  return found == storeIds_.end() ? std::nullopt : std::optional<int32_t>(found->second);
}

}  // namespace pel::backend_server
