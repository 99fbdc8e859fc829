#pragma once
// The records no call changes, read once from the database: the floor models, the scenes, the
// coupons' display fields and the stores. Grants change only stocks and holders, which stay in
// the database and are read in each call's transaction. Content paths in them are already the
// absolute URLs answers carry.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "backend/BackendRecords.h"
#include "servers/backend/ContentUrls.h"
#include "servers/backend/Database.h"
#include "servers/backend/SeedRecords.h"

namespace pel::backend_server {

class CatalogRecords {
 public:
  CatalogRecords(Transaction& tx, const ContentUrls& urls);

  /// The floor's models in seed order; empty for a floor without models.
  const std::vector<ModelListItem>& ModelsOf(const std::string& airportCode, const std::string& floor) const;
  /// The model's scenes in seed order; null for an unknown model.
  const std::vector<SceneListItem>* ScenesOf(int32_t modelId) const;
  bool SceneExists(int32_t sceneId) const { return sceneIds_.count(sceneId) > 0; }
  /// The coupon's display fields; null for an unknown coupon.
  const Coupon* CouponOf(int32_t couponId) const;
  const StoreSeed* StoreOf(int32_t storeId) const;
  std::optional<int32_t> StoreIdOf(const std::string& objectId) const;

 private:
  std::map<std::pair<std::string, std::string>, std::vector<ModelListItem>> models_;
  std::unordered_map<int32_t, std::vector<SceneListItem>> scenes_;
  std::unordered_set<int32_t> sceneIds_;
  std::unordered_map<int32_t, Coupon> coupons_;
  std::unordered_map<int32_t, StoreSeed> stores_;
  std::unordered_map<std::string, int32_t> storeIds_;
};

}  // namespace pel::backend_server
