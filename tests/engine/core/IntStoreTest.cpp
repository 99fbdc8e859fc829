/*
 * Checks that stored integers outlive the object that wrote them and that an interrupted save
 * never leaves a half-written file. Each test reopens the path with a new store, so it reads what
 * is on disk and not what is in memory.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "engine/core/IntStore.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

TEST(IntStoreTest, ValuesSurviveARestartOfTheWorld) {
  auto dir = test::MakeTempDir("pelorin-store");
  {
    // The inner scopes end the first world before the second one opens the same directory.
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
  // The leftover part file holds a different value for "a", so reading it by mistake would give 9
  // and not 1.
  std::ofstream(path + ".1.part") << "{\"a\": 9, \"b\"";  // a crash half-way through the next save
  EXPECT_EQ(IntStore(path).GetInt("a"), 1);

  std::ofstream(path) << "not json";
  IntStore broken(path);
  EXPECT_EQ(broken.GetInt("a", 5), 5) << "an unreadable file starts empty";
  broken.SetInt("a", 3);
  // The broken file does not block later saves: the next one replaces it.
  EXPECT_EQ(IntStore(path).GetInt("a"), 3);
  std::filesystem::remove_all(dir);
}

TEST(IntStoreTest, AProcessKilledWhileSavingLeavesTheOldStateOrTheNewOne) {
  auto dir = test::MakeTempDir("pelorin-store-kill");
  const std::string path = (dir / "prefs.json").string();
  IntStore(path).SetInt("activityState", 0);
  for (int round = 0; round < 5; ++round) {
    const pid_t child = ::fork();
    if (child == 0) {
      // The child never leaves this loop, so it cannot go on into the rest of the test; only the
      // kill ends it.
      IntStore store(path);
      // Many keys make each save long enough to be cut in the middle.
      for (int i = 1;; ++i) {
        for (int k = 0; k < 20; ++k) store.SetInt("k" + std::to_string(k), i);
        store.SetInt("activityState", i);
      }
    }
    // The wait grows from 100 to 300 ms over the rounds, so the kills fall at different points of
    // the saving.
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + 50 * round));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Opened only after the child has been waited for, so nothing is writing to the file any more.
    IntStore after(path);
    EXPECT_TRUE(after.HasKey("activityState")) << "round " << round << ": the file is whole";
    const int state = after.GetInt("activityState", -1);
    // State 0 is left out, because the keys may not have been written yet.
    for (int k = 0; k < 20 && state > 0; ++k) {
      const int key = after.GetInt("k" + std::to_string(k), -1);
      // The keys are set before the state. With state 7, a kill after k5 leaves k0 to k5 at 8 and
      // the rest at 7.
      EXPECT_TRUE(key == state || key == state + 1) << "round " << round << ": one save, not a mix";
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pel
