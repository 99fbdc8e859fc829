#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/IntStore.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

TEST(IntStoreTest, ValuesSurviveARestartOfTheWorld) {
  auto dir = test::MakeTempDir("pelorin-store");
  {
    World world(test::TempSettings(dir));
    EXPECT_EQ(world.prefs().GetInt("activityState", -1), -1);
    world.prefs().SetInt("activityState", 2);
  }
  {
    World world(test::TempSettings(dir));
    EXPECT_EQ(world.prefs().GetInt("activityState", -1), 2);
    EXPECT_TRUE(world.prefs().HasKey("activityState"));
  }
  std::filesystem::remove_all(dir);
}

TEST(IntStoreTest, AnInterruptedWriteLeavesThePreviousFileWhole) {
  auto dir = test::MakeTempDir("pelorin-store");
  std::string path = (dir / "prefs.json").string();
  IntStore(path).SetInt("a", 1);
  std::ofstream(path + ".1.part") << "{\"a\": 9, \"b\"";  // a crash half-way through the next save
  EXPECT_EQ(IntStore(path).GetInt("a"), 1);

  std::ofstream(path) << "not json";
  IntStore broken(path);
  EXPECT_EQ(broken.GetInt("a", 5), 5) << "an unreadable file starts empty";
  broken.SetInt("a", 3);
  EXPECT_EQ(IntStore(path).GetInt("a"), 3);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pel
