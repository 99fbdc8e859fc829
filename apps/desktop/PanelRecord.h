#pragma once
// What the store and drawing panels showed during a run: each store card with the most
// comments seen flying over it, and each screenshot written.
#include <string>
#include <vector>

#include "engine/json/JsonValue.h"

namespace pel::desktop {

class RunFolder;
class Timeline;

class PanelRecord {
 public:
  /// Screenshots are named relative to `folder`, the run's, so that runs compare equal.
  PanelRecord(Timeline& timeline, const RunFolder& folder) : timeline_(timeline), folder_(folder) {}
  /// Looks at the panels; run after each frame.
  void AfterFrame();
  /// Sets "storesShown" ([{"storeId", "storeName", "comments"}]) and "screenshots" (paths in
  /// the run folder).
  void AddTo(JsonValue& report) const;

 private:
  struct StoreShown {
    std::string storeId, storeName;
    int comments = 0;
  };
  Timeline& timeline_;
  const RunFolder& folder_;
  std::vector<StoreShown> stores_;
  bool cardUp_ = false;
  /// The module's own paths, as it wrote them.
  std::vector<std::string> screenshots_;
};

}  // namespace pel::desktop
