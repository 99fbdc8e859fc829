#pragma once
// What the store and drawing panels showed during a run: each store card with the most
// comments seen flying over it, and each screenshot written.
#include <string>
#include <vector>

#include "engine/json/JsonValue.h"

namespace pel::desktop {

class Timeline;

class PanelRecord {
 public:
  explicit PanelRecord(Timeline& timeline) : timeline_(timeline) {}
  /// Looks at the panels; run after each frame.
  void AfterFrame();
  /// Sets "storesShown" ([{"storeId", "storeName", "comments"}]) and "screenshots" (paths).
  void AddTo(JsonValue& report) const;

 private:
  struct StoreShown {
    std::string storeId, storeName;
    int comments = 0;
  };
  Timeline& timeline_;
  std::vector<StoreShown> stores_;
  bool cardUp_ = false;
  std::vector<std::string> screenshots_;
};

}  // namespace pel::desktop
