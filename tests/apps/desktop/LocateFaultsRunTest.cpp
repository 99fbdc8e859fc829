// The module locating itself against a pelorin-vps of its own process that is slow, loses frames,
// or stops for a while and goes on: nothing crashes, a lossy or stopped server still locates, and
// the server ends as asked. (A server apart does not know the simulated phone's tracking offset,
// so the fused pose's distance to the phone is not a measure here.)
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/support/ChildProcess.h"
#include "tests/support/RunDir.h"
#include "tests/support/RedisProcess.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using Json = nlohmann::json;

class LocateFaultsRunTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("pelorin-locate-faults"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(LocateFaultsRunTest, ASlowALossyOrAStoppedServerCrashesNothingAndTheLatterTwoStillLocate) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    double stopSeconds;
    bool locates;
  };
  // Uploads end after 2 s, so a server taking 2 s a frame never positions one in time.
  const Case cases[] = {
      {"2 s a frame", {"--latency-ms", "2000"}, 0, false},
      {"30 % of frames dropped", {"--drop-rate", "0.3", "--seed", "7"}, 0, true},
      {"stopped for 3 s and resumed", {}, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--log-db", (dir_ / "log.sqlite").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    test::ChildProcess vps(PELORIN_VPS_BIN, args);
    ASSERT_TRUE(test::WaitForListener(8000, 5000));
    if (c.stopSeconds > 0) vps.Signal(SIGSTOP);
    const std::string report = (dir_ / "report.json").string();
    // A few of the slow server's frames show it; the others end at their first fix.
    const std::string bound = c.locates ? "20" : "5";
    test::ChildProcess desktop(PELORIN_DESKTOP_BIN, test::WithRunDir({"--fast", "--until", "located", "--seconds", bound,
                                                                      "--vps", "127.0.0.1", "--report", report},
                                                                     dir_));
    if (c.stopSeconds > 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(c.stopSeconds));
      vps.Signal(SIGCONT);
    }
    std::string line;
    while (desktop.ReadLine(line, 120000)) {
    }
    const int status = desktop.Wait(10000);
    EXPECT_EQ(status, c.locates ? 0 : 1) << "an exit, not a crash: " << desktop.Errors();
    const Json result = Json::parse(std::ifstream(report));
    EXPECT_EQ(result["located"], c.locates);
    vps.Signal(SIGTERM);
    EXPECT_EQ(vps.Wait(5000), 0) << "the server ends as asked after the faults";
  }
}

}  // namespace
}  // namespace pel
