#pragma once
// The maps pelorin-vps positions on, one per map id, from the map files of a folder.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "servers/positioning/visual/MapFile.h"

namespace pel::vps_server {

class MapLibrary {
 public:
  /// Every "*.map" file in `folder`; null with a one-line `error` when the folder cannot be
  /// read, a map file is not sound or two files hold the same map id.
  static std::unique_ptr<MapLibrary> Load(const std::string& folder, std::string& error);
  /// A library of the one map `map`.
  explicit MapLibrary(std::unique_ptr<MapFile> map);
  MapLibrary() = default;

  /// The map of `mapId`; null when there is none.
  const MapFile* Find(int64_t mapId) const;
  size_t size() const { return maps_.size(); }

 private:
  std::map<int64_t, std::unique_ptr<MapFile>> maps_;
};

}  // namespace pel::vps_server
