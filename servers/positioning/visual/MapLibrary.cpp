/*
 * Reads a folder's map files into a library that owns one map per id, all or nothing: the first
 * file that fails to open or repeats an id ends the load. Find lends out plain pointers, valid
 * only as long as the library lives.
 */
#include "servers/positioning/visual/MapLibrary.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace pel::vps_server {

MapLibrary::MapLibrary(std::unique_ptr<MapFile> map) {
  const int64_t id = map->mapId();
  maps_[id] = std::move(map);
}

std::unique_ptr<MapLibrary> MapLibrary::Load(const std::string& folder, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".map") files.push_back(entry.path());
  }
  // A folder that cannot be opened yields an end iterator, so the loop above runs zero times and
  // the failure shows here.
  if (ec) {
    error = "--maps " + folder + ": " + ec.message();
    return nullptr;
  }
  // Directory order is unspecified; sorting fixes which of two clashing files gets named.
  std::sort(files.begin(), files.end());
  auto library = std::make_unique<MapLibrary>();
  for (const fs::path& file : files) {
    std::unique_ptr<MapFile> map = MapFile::Open(file.string(), error);
    if (!map) return nullptr;
    const int64_t id = map->mapId();
    if (library->maps_.contains(id)) {
      error = "map " + file.string() + ": map id " + std::to_string(id) + " is already held by another file";
      return nullptr;
    }
    library->maps_[id] = std::move(map);
  }
  return library;
}

const MapFile* MapLibrary::Find(int64_t mapId) const {
  auto found = maps_.find(mapId);
  return found == maps_.end() ? nullptr : found->second.get();
}

}  // namespace pel::vps_server
