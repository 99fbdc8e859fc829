/*
 * Checks the file log through its text on disk and through what the listeners of Debug hear. Start
 * makes a world for one platform over a temporary directory, and it has to run before a FileLogger
 * is built because the log's path depends on both. Tests that compare lines put a fixed clock into
 * localTime. LogSys keeps static state, so TearDown puts its switch and filter back for the next
 * test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/FileLogger.h"
#include "core/LogSys.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

// Binary mode keeps the newline bytes as they are on disk. A file that can't be opened reads as an
// empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Years count from 1900 and months from 0, so month 0 is January and prints as 01.
std::tm At20200102030405() {
  std::tm t{};
  t.tm_year = 2020 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_hour = 3;
  t.tm_min = 4;
  t.tm_sec = 5;
  return t;
}

class FileLoggerTest : public ::testing::Test {
 protected:
  void Start(RuntimePlatform platform) {
    dir_ = test::MakeTempDir("pelorin-log");
    world_ = std::make_unique<World>(test::TempSettings(dir_, platform));
  }
  void TearDown() override {
    LogSys::Disable();
    LogSys::Init(true);
    LogSys::Filter(LogType::Exception);
    world_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::unique_ptr<World> world_;
};

TEST_F(FileLoggerTest, WritesTimeLevelMessageAndStackThroughThePlatformLog) {
  Start(RuntimePlatform::Android);
  auto logger = std::make_shared<FileLogger>(false);
  EXPECT_EQ(logger->path, (dir_ / "persistent" / "log.txt").string());
  logger->localTime = At20200102030405;
  LogSys::Init(logger, true);
  Debug::LogWarning("abc");
  EXPECT_EQ(ReadAll(logger->path), "[2020/01/02 03:04:05] Warning: abc\n\n");

  // The filter lets through its own level and the more serious ones: Log is dropped, Error is
  // written. After Disable the file must stay as it was.
  LogSys::Filter(LogType::Warning);
  Debug::Log("filtered out");
  Debug::LogError("kept");
  LogSys::Disable();
  Debug::LogError("not copied");
  EXPECT_EQ(ReadAll(logger->path), "[2020/01/02 03:04:05] Warning: abc\n\n[2020/01/02 03:04:05] Error: kept\n\n");
}

TEST_F(FileLoggerTest, IsClearStartsFromAnEmptyFile) {
  Start(RuntimePlatform::WindowsPlayer);
  std::string path = (dir_ / "data" / "log.txt").string();
  // The temporary stream closes at the end of this statement, so the old text is on disk before a
  // logger is built.
  std::ofstream(path) << "old lines\n";
  FileLogger keeping(false);
  EXPECT_EQ(ReadAll(path), "old lines\n");
  FileLogger clearing(true);
  EXPECT_FALSE(std::filesystem::exists(path));
  clearing.localTime = At20200102030405;
  clearing.Log("new", "at Main()", LogType::Error);
  EXPECT_EQ(ReadAll(path), "[2020/01/02 03:04:05] Error: new\nat Main()\n");
}

TEST_F(FileLoggerTest, OtherPlatformsHaveNoFileAndTheSwitchSilencesTheLog) {
  Start(RuntimePlatform::LinuxPlayer);
  auto logger = std::make_shared<FileLogger>(true);
  EXPECT_TRUE(logger->path.empty());
  logger->Log("nowhere", "", LogType::Log);

  int heard = 0;
  int id = Debug::AddListener([&](const std::string&, const std::string&, LogType) { ++heard; });
  // The exception must not reach the caller of LogError. The count ends at 1 because the first
  // error comes while the log is closed.
  int broken = Debug::AddListener([](const std::string&, const std::string&, LogType) { throw std::runtime_error("x"); });
  LogSys::Init(false);
  EXPECT_FALSE(LogSys::IsOpen());
  Debug::LogError("silenced");
  LogSys::Init(true);
  Debug::LogError("heard despite a broken listener");
  Debug::RemoveListener(id);
  Debug::RemoveListener(broken);
  EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace pel
