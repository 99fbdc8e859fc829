#pragma once
// A world running the module on the sample floor: the UI root of the UI tests, the application
// controller, and the floor model from the sample content as the map content root.
#include <memory>
#include <string>

#include "backend/BackendRecords.h"
#include "core/GameMgr.h"
#include "props/ModleMapMgr.h"
#include "tests/ui/UIRootFixture.h"

namespace pel::test {

class ModuleTest : public UIRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// A content item of `type` named `desc`, at `position` with rotation `angles` and scale 1.
  static SceneListItem Item(const std::string& type, const std::string& desc, Vec3 position = {0, 0, 0},
                            Vec3 angles = {0, 0, 0});
  /// Gives `item` one props entry holding a model at each of `urls`.
  static void AddModels(SceneListItem& item, const std::vector<std::string>& urls);
  /// A prop model template (root tagged `tag` with a 6 m trigger volume, first child `name` with a
  /// 1 m box volume) kept in memory under `url`, as if loaded earlier in the run.
  std::shared_ptr<GameObject> CacheProp(const std::string& url, const std::string& tag, const std::string& name);
  /// Starts `routine` on the controller and runs 20 ms frames until it ends (at most `seconds`).
  void RunToEnd(Routine routine, double seconds = 10);
  Transform& PropsRoot() const { return map_->propsRoot->transform(); }

  GameMgr* game_ = nullptr;
  ModleMapMgr* map_ = nullptr;
};

}  // namespace pel::test
