/*
 * Opens the database file and makes sure its tables are the ones this program works with.
 * OpenBackendDatabase reads the version number stored in the file: 0 leads to the schema script,
 * the Seeder and the version stamp, while any other number has to equal kSchemaVersion. Exceptions
 * and a version mismatch both reach the caller as nullptr with a text in error.
 */
#include "servers/backend/BackendDatabase.h"

#include "engine/core/Debug.h"
#include "servers/backend/Seeder.h"

namespace pel::backend_server {
namespace {

// Must not be 0, which marks a new file. After a change of this number, files stamped with the old
// one are refused, not converted.
constexpr int64_t kSchemaVersion = 1;

// Display data stays whole in `record` (a JSON record); the columns beside it are what the
// lookups and the grant rules work on.
constexpr const char* kSchema = R"sql(
CREATE TABLE models (
  modelId INTEGER PRIMARY KEY,
  airportCode TEXT NOT NULL,
  floor TEXT NOT NULL,
  position INTEGER NOT NULL,
  record TEXT NOT NULL
);
CREATE INDEX models_by_floor ON models (airportCode, floor);
CREATE TABLE scenes (
  arSceneId INTEGER PRIMARY KEY,
  modelId INTEGER NOT NULL REFERENCES models (modelId),
  position INTEGER NOT NULL,
  record TEXT NOT NULL
);
CREATE INDEX scenes_by_model ON scenes (modelId);
CREATE TABLE coupons (
  couponId INTEGER PRIMARY KEY,
  stock INTEGER NOT NULL CHECK (stock >= 0),
  record TEXT NOT NULL
);
CREATE TABLE grants (
  userCouponId INTEGER PRIMARY KEY AUTOINCREMENT,
  couponId INTEGER NOT NULL REFERENCES coupons (couponId),
  uid TEXT NOT NULL,
  sceneId INTEGER REFERENCES scenes (arSceneId),
  UNIQUE (couponId, uid)
);
CREATE TABLE stores (
  storeId INTEGER PRIMARY KEY,
  objectId TEXT NOT NULL UNIQUE,
  record TEXT NOT NULL
);
)sql";

int64_t SchemaVersion(Transaction& tx) {
  // SQLite keeps this number in the file itself and reports 0 until it is set.
  Statement row = tx.Query("PRAGMA user_version");
  return row.Step() ? row.Integer(0) : 0;
}

}  // namespace

std::unique_ptr<Database> OpenBackendDatabase(const std::string& path, const std::string& seedDir, std::string& error) {
  try {
    auto database = std::make_unique<Database>(path);
    // Declared after database, so on a failure the transaction ends before its connection closes.
    Transaction tx(*database);
    int64_t version = SchemaVersion(tx);
    if (version == 0) {
      tx.ExecuteScript(kSchema);
      Seeder(tx).Load(seedDir);
      // Stamped in the same transaction as the tables and the seed: if seeding throws, the number
      // stays 0 and the next start begins afresh.
      tx.ExecuteScript("PRAGMA user_version = " + std::to_string(kSchemaVersion));
      Debug::Log("backend database " + path + " created from the seed folder " + seedDir);
    } else if (version != kSchemaVersion) {
      error = path + " has schema version " + std::to_string(version) + ", this server knows " +
              std::to_string(kSchemaVersion);
      return nullptr;
    }
    tx.Commit();
    return database;
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace pel::backend_server
