/*
 * Keeps named integers in a map and mirrors them to a JSON object on disk. The constructor loads
 * the file once; lookups then use only the map, and SetInt rewrites the whole file through Save.
 */
#include "engine/core/IntStore.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>
#include <unistd.h>

#include "engine/core/Debug.h"

namespace pel {

IntStore::IntStore(std::string path) : path_(std::move(path)) {
  std::ifstream in(path_);
  if (!in) return;
  try {
    nlohmann::json j = nlohmann::json::parse(in);
    for (auto& [key, value] : j.items()) {
      if (!value.is_number_integer()) continue;
      auto wide = value.get<int64_t>();
      // Compared in 64 bits, so 2147483648 is skipped rather than wrapped to a negative int.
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
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // Starting from an object makes an empty store write {} instead of null.
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, value] : values_) j[key] = value;
  std::string text = j.dump(1);
  std::string temp = path_ + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    Debug::LogError("IntStore: cannot write " + temp);
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // With ok last, each call still runs after an earlier failure, so the file gets closed.
  ok = std::fflush(f) == 0 && ok;
  // Flushed to disk before the rename, so the final name never points at unwritten data.
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) {
    fs::rename(temp, target, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(temp, ec);
    Debug::LogError("IntStore: cannot save " + path_);
  }
  return ok;
}

}  // namespace pel
