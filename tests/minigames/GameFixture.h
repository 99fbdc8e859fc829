#pragma once
// The packed UI root with the three games, the application controller and the backend
// stand-in, for playing the games on a driven clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameMgr.h"
#include "engine/core/World.h"
#include "minigames/MiniGameBase.h"
#include "tests/support/BackendProcess.h"
#include "ui/UIMgr.h"

namespace pel::test {

class GameFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.02;

  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;
  /// Runs after the root is made, before the UI initialises its panels.
  virtual void BeforeInit(GameObject& /*root*/) {}

  /// Hands the game a prop's coupons, scene id and duration and shows its entry screen.
  void Open(MiniGameBase& game, std::vector<int> coupons, int sceneId, float duration);
  /// Frames of 20 ms for `seconds` of frame clock; `each` runs after every frame.
  void Run(double seconds, const std::function<void()>& each = {});
  /// Frames in real time until `done` holds (at most 5 s); false when it never did.
  bool RunUntil(const std::function<bool()>& done, const std::function<void()>& each = {});
  double Now() const { return world_->time().time(); }
  /// The object at `path` under "Canvas/UI/UIPanelMgr".
  GameObject& At(const std::string& path) const;
  bool Shown(const std::string& path) const { return At(path).activeInHierarchy(); }
  /// Log lines that begin with `prefix`.
  int Logged(const std::string& prefix) const;

  static inline std::filesystem::path suiteDir_;
  static inline BackendProcess* backend_ = nullptr;
  std::filesystem::path dir_;
  std::unique_ptr<World> world_;
  GameObject* root_ = nullptr;
  UIMgr* ui_ = nullptr;
  GameMgr* game_ = nullptr;
  std::vector<std::string> log_;
  int listener_ = 0;
};

}  // namespace pel::test
