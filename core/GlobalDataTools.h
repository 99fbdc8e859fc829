#pragma once
// The shared holder of the module: cache folder, default texture, the map content root, loaded
// model templates and the lists of placed content.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ItemData.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"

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
  /// The placeholder picture of props whose picture is missing (built-in "Textures/DefaultTex").
  const std::shared_ptr<Texture>& DefaultTexture();

  /// The map content root: the instance of the loaded floor model, or none.
  Ref<GameObject> modleMapMgr;
  /// Download URL to the loaded model template (never an instance); entries are never removed.
  std::map<std::string, std::shared_ptr<GameObject>> modleDic;
  /// One entry per navigation destination, advertising item and prop placed, in placing order.
  std::vector<ItemData> targetList;
  std::vector<ItemData> advertiseList;
  std::vector<ItemData> propList;
  /// The list the navigation panel shows.
  std::vector<ItemData> m_itemList;

 private:
  World& world_;
  std::string saveFilePath_;
  bool saveFilePathKnown_ = false;
  std::shared_ptr<Texture> defaultTexture_;
};

}  // namespace pel
