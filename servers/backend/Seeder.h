#pragma once
// Loads a seed folder (see SeedRecords.h) into a new database.
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "backend/BackendRecords.h"
#include "servers/backend/Database.h"

namespace pel::backend_server {

class SeedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Seeder {
 public:
  explicit Seeder(Transaction& tx) : tx_(tx) {}
  /// Loads every seed file of `dir`; throws SeedError naming the file and its fault.
  void Load(const std::filesystem::path& dir);

 private:
  void LoadCoupons(const std::filesystem::path& file);
  void LoadStores(const std::filesystem::path& file);
  void LoadFloor(const std::filesystem::path& dir);
  void AddScene(SceneListItem item, const std::filesystem::path& file);

  Transaction& tx_;
  int64_t nextPosition_ = 1;
  int32_t nextRelationId_ = 1;
};

}  // namespace pel::backend_server
