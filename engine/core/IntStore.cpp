/*
 * Keeps named integers in memory and mirrors them to a JSON file. The constructor loads the file
 * once, reads are served from the map, and SetInt rewrites the whole file.
 */
#include "engine/core/IntStore.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Debug.h"
#include "engine/core/PendingFile.h"

namespace pel {

IntStore::IntStore(std::string path) : path_(std::move(path)) {
  std::ifstream in(path_);
  if (!in) return;
  try {
    nlohmann::json j = nlohmann::json::parse(in);
    for (auto& [key, value] : j.items()) {
      if (!value.is_number_integer()) continue;
      // Read as 64 bits first so the range can be checked: 3000000000 is skipped instead of being
      // narrowed to a wrong int.
      auto wide = value.get<int64_t>();
      if (wide >= INT32_MIN && wide <= INT32_MAX) values_[key] = static_cast<int>(wide);
    }
  } catch (const std::exception& e) {
    Debug::LogError("IntStore: cannot read " + path_ + ": " + e.what());
  }
}

int IntStore::GetInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void IntStore::SetInt(const std::string& key, int value) {
  values_[key] = value;
  Save();
}

bool IntStore::Save() const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path_);
  // An error here is not checked, because the write below then fails and reports it.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, value] : values_) j[key] = value;
  std::string error;
  const bool ok = WriteFileWhole(path_, j.dump(1), &error);
  if (!ok) Debug::LogError("IntStore: cannot save " + path_ + ": " + error);
  return ok;
}

}  // namespace pel
