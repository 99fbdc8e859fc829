/*
 * Runs the desktop program as a child process and checks where its files end up: in the run folder
 * it was given, in a shared cache, or in a fresh folder under the temporary directory. Each test
 * starts runs with a scenario that just waits, reads their output up to a known line, and then
 * lets them finish or signals them. Output lines are used up as they are read, so a test has to
 * ask for them in the order the run prints them. Folder listings taken before and after a run show
 * whether it wrote where it should not.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using ::testing::HasSubstr;
using ::testing::StartsWith;

/// Every file and link under `folder` with its size, by path.
std::map<std::string, uintmax_t> Listing(const fs::path& folder) {
  std::map<std::string, uintmax_t> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Folders are listed too, with size 0, so a new empty folder also makes two listings differ. A
    // file rewritten with the same length does not show.
    files[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? entry.file_size() : 0;
  }
  return files;
}

class RunFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("pelorin-run-folder"); }
  void TearDown() override { fs::remove_all(dir_); }

  /// Starts a run that loads the floor and then waits `seconds` of module time.
  std::unique_ptr<test::ChildProcess> Start(std::vector<std::string> args, double seconds = 0) {
    // The file is named by whole seconds, so runs with different waits, such as 0 and 600, do not
    // overwrite each other's scenario. Waits that differ only in the fraction would share one
    // file.
    const fs::path scenario = dir_ / ("wait-" + std::to_string(static_cast<int>(seconds)) + ".json");
    std::ofstream(scenario) << R"([{"wait": )" << seconds << "}]";
    // Port 0 leaves the choice of a free port to the system, which lets two runs be alive at the
    // same time.
    args.insert(args.end(), {"--fast", "--positioning", "simulated", "--port", "0", "--scenario", scenario.string()});
    return std::make_unique<test::ChildProcess>(PELORIN_DESKTOP_BIN, args);
  }
  /// Reads the run's lines until one starts with `start` (returned) or the run ends (empty).
  static std::string LineStarting(test::ChildProcess& run, const std::string& start) {
    std::string line;
    while (run.ReadLine(line, 120000)) {
      // Matches `start` anywhere in the line. The lines before it are dropped, and a later call
      // goes on behind the returned one.
      if (line.find(start) != std::string::npos) return line;
    }
    return {};
  }
  /// The run folder a run names on its first line.
  static fs::path NamedFolder(const std::string& line) {
    const std::string mark = "run folder ";
    // Takes the text between the mark and the next " (": "run folder /tmp/x (..." gives "/tmp/x",
    // 6 characters from position 11. The line must hold the mark, so check that the run printed
    // it.
    const size_t at = line.find(mark) + mark.size();
    return line.substr(at, line.find(" (", at) - at);
  }

  fs::path dir_;
};

TEST_F(RunFolderTest, EverythingARunWritesGoesIntoItsRunFolderAndNothingIntoTheDataFolder) {
  const fs::path data = dir_ / "data";
  // Works on a copy of the data folder that lies beside the program's own folder, so that the runs
  // are compared against a folder nothing else touches.
  fs::copy(fs::path(PELORIN_DESKTOP_BIN).parent_path().parent_path() / "data", data, fs::copy_options::recursive);
  const auto before = Listing(data);
  const fs::path folder = dir_ / "run";
  // Lies outside the run folder, since a report path given by the caller is used as it is.
  const std::string report = (dir_ / "report.json").string();
  auto run = Start({"--data", data.string(), "--run-dir", folder.string(), "--report", report});
  EXPECT_THAT(LineStarting(*run, "run folder"), HasSubstr("run folder " + folder.string()));
  ASSERT_EQ(run->Wait(60000), 0) << run->Errors();
  EXPECT_EQ(Listing(data), before) << "the data folder is read only";
  EXPECT_GT(fs::file_size(folder / "pelorin-desktop.log"), 0u);
  EXPECT_TRUE(fs::exists(folder / "backend.sqlite"));
  EXPECT_TRUE(fs::is_directory(folder / "data" / "Cache"));
  EXPECT_EQ(Json::parse(std::ifstream(report))["wall"]["runDir"], folder.string());

  // Given again, the folder is gone on with; a folder no run wrote is not written into.
  auto again = Start({"--data", data.string(), "--run-dir", folder.string()});
  EXPECT_THAT(LineStarting(*again, "run folder"), HasSubstr("gone on with"));
  EXPECT_EQ(again->Wait(60000), 0) << again->Errors();
  EXPECT_EQ(Listing(data), before);
  // The data folder is full and bears no sign of a run, so the run must end with 1 before it
  // writes anything there. The whole error output is compared, which rules out any further line.
  auto other = Start({"--data", data.string(), "--run-dir", data.string()});
  EXPECT_EQ(other->Wait(60000), 1);
  EXPECT_EQ(other->Errors(), "pelorin-desktop: the run folder " + data.string() +
                                 " is not empty and no run wrote it: give a new or an empty folder, or one a run wrote\n");
  EXPECT_EQ(Listing(data), before);
}

TEST_F(RunFolderTest, ASharedCacheGetsTheDownloads) {
  const fs::path cache = dir_ / "shared cache";
  // The wait keeps the run going after "loaded", so the cache is looked at while the run is still
  // alive. The space in the folder's name also has to survive the command line.
  auto run = Start({"--run-dir", (dir_ / "run").string(), "--cache", cache.string()}, 30);
  ASSERT_FALSE(LineStarting(*run, "loaded").empty()) << run->Errors();
  EXPECT_FALSE(fs::is_empty(cache)) << "the floor model and the props, downloaded into the shared cache";
  run->Signal(SIGTERM);
  run->Wait(60000);
}

TEST_F(RunFolderTest, ByDefaultAFreshFolderIsMadeNamedAndKeptAndAKilledRunLeavesNothingElse) {
  const fs::path temp = dir_ / "tmp";
  fs::create_directory(temp);
  setenv("TMPDIR", temp.c_str(), 1);
  auto finished = Start({});
  auto killed = Start({}, 600);
  // Both children took their environment when they started, so the variable can go now. Removing
  // it before the second Start would put that run's folder somewhere else.
  unsetenv("TMPDIR");
  const fs::path first = NamedFolder(LineStarting(*finished, "run folder"));
  EXPECT_EQ(finished->Wait(60000), 0) << finished->Errors();
  const fs::path second = NamedFolder(LineStarting(*killed, "run folder"));
  ASSERT_FALSE(LineStarting(*killed, "loaded").empty()) << killed->Errors();
  killed->Signal(SIGKILL);
  killed->Wait(10000);
  for (const fs::path& folder : {first, second}) {
    EXPECT_EQ(folder.parent_path(), temp);
    EXPECT_THAT(folder.filename().string(), StartsWith("pelorin-desktop-"));
  }
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(temp)) left.push_back(entry.path());
  // A directory is listed in no fixed order, so both lists are sorted before they are compared.
  std::sort(left.begin(), left.end());
  std::vector<fs::path> kept = {first, second};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(left, kept) << "the two run folders, kept, and nothing else";
  EXPECT_TRUE(fs::exists(first / "pelorin-desktop.log"));
}

}  // namespace
}  // namespace pel
