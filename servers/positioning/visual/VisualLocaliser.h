#pragma once
// The localiser that positions frames from their pixels against the maps of the floors: the
// frame's JPEG decoded and the map query; the answer is the pose of the camera of the frame as
// sent (upright for a portrait frame), as its tracking pose is. A session's last accepted fix, carried forward by the frame's tracking pose,
// adds the keyframes round it to the candidates; the answer stands on the pixels either way. A
// frame it cannot position is NotPositioned, with the reason in the log. Safe from many request
// threads: the maps are shared and read-only, each thread has its own feature extractor.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "servers/positioning/Localiser.h"
#include "servers/positioning/visual/MapLibrary.h"
#include "servers/positioning/visual/MapQuery.h"

namespace pel::vps_server {

class VisualLocaliser : public Localiser {
 public:
  explicit VisualLocaliser(std::shared_ptr<const MapLibrary> maps, QuerySettings settings = {});

  LocaliserAnswer Locate(const LocaliserFrame& frame) override;
  bool Covers(int64_t mapId) const override;
  /// Locate's whole query with its times and reasons (the decode stage included).
  QueryResult Query(const LocaliserFrame& frame);

 private:
  /// A session's last accepted fix: the camera in the map and in the device's tracking frame.
  struct Fix {
    PoseValues map{};
    PoseValues tracking{};
    double timestampMs = 0;
  };
  std::optional<QueryPrior> PriorFor(const LocaliserFrame& frame);
  void Remember(const LocaliserFrame& frame, const PoseValues& pose);

  std::shared_ptr<const MapLibrary> maps_;
  QuerySettings settings_;
  std::mutex mutex_;
  std::map<std::string, Fix> fixes_;
};

}  // namespace pel::vps_server
