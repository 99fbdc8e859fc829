#pragma once
// A shop front of the floor model: what the store card and its comments show of it. The shop
// is found by looking at it; this carries only its settings.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"

namespace pel {

class StoreController : public Behaviour<StoreController> {
 public:
  /// The comments that fly across the screen from the comments button.
  std::vector<std::string> comments;
  std::shared_ptr<Texture> m_img;
  std::string m_name;
  std::string url;
  bool m_isJump = false;
  /// The backend's id of the shop; -1 when unknown.
  int storeId = -1;

  /// Makes the content type "StoreController" (settings "comments", "m_name", "url",
  /// "m_isJump", "storeId") known to content loading. A shop already carrying one keeps it and
  /// takes only the settings given.
  static void Register();
  std::shared_ptr<Component> Clone() const override { return std::make_shared<StoreController>(*this); }
};

}  // namespace pel
