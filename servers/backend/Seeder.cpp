/*
 * Fills the database from a seed folder inside the caller's transaction. Load goes from coupons to
 * stores to floors, because stores and scenes are checked against the coupon rows and scenes name
 * models. Faults surface as SeedError, and the caller must then drop the transaction, since rows
 * inserted before the fault are still in it. The position and relation counters run on across all
 * floors.
 */
#include "servers/backend/Seeder.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "servers/backend/CouponLedger.h"
#include "servers/backend/SeedRecords.h"

namespace pel::backend_server {
namespace {

namespace fs = std::filesystem;

template <JsonRecord T>
T ReadSeedFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SeedError("cannot read " + file.string());
  std::stringstream text;
  text << in.rdbuf();
  std::optional<T> record = FromJson<T>(text.str());
  if (!record) throw SeedError(file.string() + " is not a valid " + T::kRecordName);
  return *record;
}

// Directory iteration has no defined order; sorting makes positions and relation ids come out the
// same on each load of the same files.
std::vector<fs::path> SubfoldersOf(const fs::path& dir) {
  std::vector<fs::path> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

// A row the database refuses (a repeated id, an unknown model) is a fault of the file being read.
template <class Load>
void NamingFile(const fs::path& file, Load&& load) {
  try {
    load();
  } catch (const DatabaseError& e) {
    throw SeedError(file.string() + ": " + e.what());
  }
}

bool CouponExists(Transaction& tx, int32_t couponId) {
  return tx.Query("SELECT 1 FROM coupons WHERE couponId = ?", couponId).Step();
}

}  // namespace

void Seeder::Load(const fs::path& dir) {
  if (!fs::is_directory(dir)) throw SeedError("the seed folder " + dir.string() + " does not exist");
  NamingFile(dir / "coupons.json", [&] { LoadCoupons(dir / "coupons.json"); });
  NamingFile(dir / "stores.json", [&] { LoadStores(dir / "stores.json"); });
  for (const fs::path& airport : SubfoldersOf(dir)) {
    // A floor is read from two files, so a refused row is reported with the floor's folder.
    for (const fs::path& floor : SubfoldersOf(airport)) NamingFile(floor, [&] { LoadFloor(floor); });
  }
}

void Seeder::LoadCoupons(const fs::path& file) {
  for (const CouponSeed& seed : ReadSeedFile<CouponSeedFile>(file).coupons) {
    const int32_t id = seed.coupon.couponId;
    if (id <= 0) throw SeedError(file.string() + ": coupon ids start at 1");
    // Stock is stored as given and the earlier grants do not reduce it: stock 5 with two holders
    // means 5 left and 2 given out.
    tx_.Execute("INSERT INTO coupons (couponId, stock, record) VALUES (?, ?, ?)", id, seed.stock, ToJson(seed.coupon));
    for (const std::string& uid : seed.grantedTo) {
      tx_.Execute("INSERT INTO grants (couponId, uid) VALUES (?, ?)", id, uid);
    }
  }
}

void Seeder::LoadStores(const fs::path& file) {
  for (const StoreSeed& seed : ReadSeedFile<StoreSeedFile>(file).stores) {
    for (int32_t couponId : seed.couponIds) {
      // The coupon ids are stored only inside the JSON record, where no foreign key can check
      // them, so each is looked up here.
      if (!CouponExists(tx_, couponId)) {
        throw SeedError(file.string() + ": store " + std::to_string(seed.storeId) + " lists the unknown coupon " +
                        std::to_string(couponId));
      }
    }
    tx_.Execute("INSERT INTO stores (storeId, objectId, record) VALUES (?, ?, ?)", seed.storeId, seed.objectId,
                ToJson(seed));
  }
}

// Models go in before the scenes that refer to them. Airport and floor come from the model record,
// not from the folder names. Both kinds draw on one position counter: 2 models and 3 scenes get 1
// to 5, and the next floor starts at 6.
void Seeder::LoadFloor(const fs::path& dir) {
  for (const ModelListItem& model : ReadSeedFile<ModelListByAirport>(dir / "models.json").modelList) {
    tx_.Execute("INSERT INTO models (modelId, airportCode, floor, position, record) VALUES (?, ?, ?, ?, ?)",
                model.modelId, model.airportCode, model.floor, nextPosition_++, ToJson(model));
  }
  const fs::path scenes = dir / "scenes.json";
  for (SceneListItem& item : ReadSeedFile<SceneListByModel>(scenes).sceneList) AddScene(std::move(item), scenes);
}

// The counts and the resources' back references follow from the item itself, so the seed leaves
// them out; coupon lists are filled per user when the item is answered.
void Seeder::AddScene(SceneListItem item, const fs::path& file) {
  // A reference into item, so the values set below are part of the JSON written at the end.
  SceneInfo& info = item.sceneInfo;
  info.num = 0;
  for (ResourceItem& resource : item.resourceList) {
    resource.couponList.clear();
    resource.sceneId = info.arSceneId;
    // Only a relation id of 0 is replaced; one given in the seed is kept.
    if (resource.sceneResourceRelId == 0) resource.sceneResourceRelId = nextRelationId_++;
    // The fields above are set for every resource; the check and the count below concern coupons
    // alone.
    if (resource.resourceType != kCouponResourceType) continue;
    std::optional<int32_t> couponId = CouponIdOf(resource);
    if (!couponId || !CouponExists(tx_, *couponId)) {
      throw SeedError(file.string() + ": scene " + std::to_string(info.arSceneId) + " offers the unknown coupon \"" +
                      resource.resourceId + "\"");
    }
    ++info.num;
  }
  // Counts all resources, while num counts the coupons: two pictures and one coupon give
  // resourceCount 3 and num 1.
  info.resourceCount = static_cast<int32_t>(item.resourceList.size());
  tx_.Execute("INSERT INTO scenes (arSceneId, modelId, position, record) VALUES (?, ?, ?, ?)", info.arSceneId,
              info.modelId, nextPosition_++, ToJson(item));
}

}  // namespace pel::backend_server
