// The platform log through a buffered file: every line, in order, also when the process ends
// by exit or by a crash before the buffer's time is up.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Debug.h"
#include "engine/core/LogFile.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir("pelorin-log");
    path_ = dir_ / "module.log";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
  std::filesystem::path path_;
  const std::string kLines = "[Error] first\n[Log] second\n[Warning] 第三\n";
};

void LogThree() {
  Debug::LogError("first");
  Debug::Log("second");
  Debug::LogWarning("第三");
}

TEST_F(LogFileTest, LinesReachTheFileInOrderWhileItIsOpenAndAllOfThemWhenReleased) {
  {
    LogFile log(path_.string(), "w");
    ASSERT_TRUE(log.ok());
    LogThree();
    // Written within the buffer's time, without waiting for the release.
    for (int i = 0; i < 200 && Read(path_) != kLines; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Read(path_), kLines);
    for (int i = 0; i < 1000; ++i) Debug::Log("line " + std::to_string(i));
  }
  std::string expected = kLines;
  for (int i = 0; i < 1000; ++i) expected += "[Log] line " + std::to_string(i) + "\n";
  EXPECT_EQ(Read(path_), expected);
}

/// Logs three lines into a file left open, then ends the process with `end`.
template <class End>
void LogThreeThen(const std::filesystem::path& path, End end) {
  [[maybe_unused]] auto* open = new LogFile(path.string(), "w");
  LogThree();
  end();
}

TEST_F(LogFileTest, AProcessThatEndsAtOnceStillLeavesEveryLineInTheFile) {
  EXPECT_EXIT(LogThreeThen(path_, [] { std::exit(3); }), ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(Read(path_), kLines) << "exit";
  EXPECT_EXIT(LogThreeThen(path_, [] { std::abort(); }), ::testing::KilledBySignal(SIGABRT), "");
  EXPECT_EQ(Read(path_), kLines) << "abort";
  EXPECT_EXIT(LogThreeThen(path_, [] { std::raise(SIGSEGV); }), ::testing::KilledBySignal(SIGSEGV), "");
  EXPECT_EQ(Read(path_), kLines) << "crash";
}

}  // namespace
}  // namespace pel
