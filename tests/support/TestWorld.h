/*
 * Gives each test its own World over newly made data, persistent and streaming folders. SetUp
 * makes the directory and then the world, Run advances it by fixed steps, and TearDown undoes both
 * in reverse order.
 */
#pragma once
// A fresh world per test, with its folders in a temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/World.h"

namespace pel::test {

inline std::filesystem::path MakeTempDir(const std::string& prefix) {
  // mkdtemp replaces the six X characters in place, so it needs a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  return mkdtemp(pattern.data());
}

inline ApplicationSettings TempSettings(const std::filesystem::path& dir,
                                        RuntimePlatform platform = RuntimePlatform::LinuxPlayer) {
  ApplicationSettings s;
  s.platform = platform;
  s.dataPath = (dir / "data").string();
  s.persistentDataPath = (dir / "persistent").string();
  s.streamingAssetsPath = (dir / "streaming").string();
  // The folders exist before a World is built from these settings.
  for (const auto& p : {s.dataPath, s.persistentDataPath, s.streamingAssetsPath}) std::filesystem::create_directories(p);
  return s;
}

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("pelorin-test");
    world_ = std::make_unique<World>(TempSettings(dir_));
  }
  void TearDown() override {
    // The world goes first, so its folders are still there while it shuts down.
    world_.reset();
    std::filesystem::remove_all(dir_);
  }
  /// Runs `frames` frames of `dt` seconds each.
  void Run(int frames, double dt = 0.02) {
    // dt is the step handed to Tick, not measured time.
    for (int i = 0; i < frames; ++i) world_->Tick(dt);
  }
  World& world() { return *world_; }

  std::filesystem::path dir_;
  std::unique_ptr<World> world_;
};

}  // namespace pel::test
