#pragma once
// A world in which bundles build UI layouts, with the error and warning lines logged in it.
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/ui/UILayoutAssets.h"
#include "tests/support/TestWorld.h"

namespace pel::test {

class UIAssetTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    RegisterUILayoutAssets();
    logId_ = Debug::AddListener([this](const std::string& message, const std::string&, LogType type) {
      if (type == LogType::Error) errors_.push_back(message);
      if (type == LogType::Warning) warnings_.push_back(message);
    });
  }
  void TearDown() override {
    Debug::RemoveListener(logId_);
    WorldTest::TearDown();
  }

  int logId_ = 0;
  std::vector<std::string> errors_;
  std::vector<std::string> warnings_;
};

}  // namespace pel::test
