#pragma once
// The floors' content and the shops: model lists, scene lists and store cards, with each coupon
// in them as the asking user sees it.
#include <cstdint>
#include <optional>
#include <string>

#include "backend/BackendRecords.h"
#include "servers/backend/CatalogRecords.h"
#include "servers/backend/Database.h"

namespace pel::backend_server {

class Catalog {
 public:
  Catalog(Transaction& tx, const CatalogRecords& records) : tx_(tx), records_(records) {}

  /// The floor models of an airport's floor, in seed order; empty for a floor without models.
  ModelListByAirport ModelsOf(const std::string& airportCode, const std::string& floor);
  /// The content items of a floor model, in seed order; nullopt for an unknown model.
  std::optional<SceneListByModel> ScenesOf(int32_t modelId, const std::string& uid);
  bool SceneExists(int32_t sceneId);
  /// The store whose shop object in the floor model has this name; nullopt when there is none.
  std::optional<QueryStoreID> StoreIdOf(const std::string& objectId);
  /// The store card; nullopt for an unknown store.
  std::optional<StoreInfo> StoreInfoOf(int32_t storeId, const std::string& uid);

 private:
  Transaction& tx_;
  const CatalogRecords& records_;
};

}  // namespace pel::backend_server
