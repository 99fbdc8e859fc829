#pragma once
// The shared holder of the module: cache folder and loaded model templates.
#include <map>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"

namespace pel {

class World;

class GlobalDataTools {
 public:
  /// The holder of the running world, made on first use.
  static GlobalDataTools& Instance();
  explicit GlobalDataTools(World& world);

  /// The cache folder, ending in "/": the data folder + "/Cache/" on desktop players, the
  /// persistent-data folder + "/" on phones, empty elsewhere. Computed once.
  const std::string& SaveFilePath();

  /// The map content root: the instance of the loaded floor model, or none.
  Ref<GameObject> modleMapMgr;
  /// Download URL to the loaded model template (never an instance); entries are never removed.
  std::map<std::string, std::shared_ptr<GameObject>> modleDic;

 private:
  World& world_;
  std::string saveFilePath_;
  bool saveFilePathKnown_ = false;
};

}  // namespace pel
