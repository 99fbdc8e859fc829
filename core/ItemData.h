#pragma once
// One placed content item as the navigation panel lists it.
#include <string>

#include "engine/core/GameObject.h"

namespace pel {

struct ItemData {
  /// The scene item's picture address.
  std::string imageUrl;
  /// The scene item's description without surrounding blanks; searches match against it.
  std::string ImageName;
  std::string localImageName;
  /// The object to navigate to; its first child is its marker.
  Ref<GameObject> targetObj;
};

}  // namespace pel
