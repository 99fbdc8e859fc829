#pragma once
// Follows the module's loading from outside, as a person watching the phone and the network
// would: the backend answers, the floor model's download, items placed by type, the loading bar.
#include <map>
#include <set>
#include <string>

#include "engine/net/Http.h"

namespace pel {
class JsonValue;
class World;
struct RefusedContent;
}

namespace pel::desktop {

class RefusedRecord;
class Timeline;

class LoadWatcher {
 public:
  /// Content the module refuses goes into `refused`.
  LoadWatcher(World& world, Timeline& timeline, RefusedRecord& refused, std::string backendUrl);
  ~LoadWatcher();

  /// Looks at the module once a frame has run.
  void AfterFrame();
  /// The loading bar is full.
  bool loaded() const { return loaded_; }
  /// Set when the run cannot go on (the backend cannot be reached or refuses, the floor model
  /// is unusable); one line.
  const std::string& fatal() const { return fatal_; }

 private:
  struct Expected {
    int total = 0;
    int placed = 0;
  };
  void OnTransfer(const HttpRequest& request, const HttpResponse& response);
  /// A download the module could not use: a line, and for a floor served as good, the end.
  void OnRefused(const RefusedContent& refused);
  /// Notes every address in the scene list item `value` as belonging to `item`.
  void NotePictures(const JsonValue& value, const std::string& item);
  void OnModelList(const std::string& body);
  void OnSceneList(const std::string& body);
  void ShowDownloads();
  void CountPlaced(const char* type, size_t now);

  World& world_;
  Timeline& timeline_;
  RefusedRecord& refused_;
  std::string backendUrl_;
  /// The scene list item each address in it belongs to (its trimmed sceneDesc).
  std::map<std::string, std::string> pictureOwners_;
  std::set<std::string> floorModels_;
  std::map<std::string, double> lastShown_;
  std::map<std::string, Expected> expected_;
  int scene_ = -1;
  int barPercent_ = -1;
  bool loaded_ = false;
  bool cacheNoted_ = false;
  std::string fatal_;
};

}  // namespace pel::desktop
