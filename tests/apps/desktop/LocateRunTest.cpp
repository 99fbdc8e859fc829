// pelorin-desktop locating the simulated phone with the positioning engine against pelorin-vps.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/ChildProcess.h"
#include "tests/support/RunDir.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using Json = nlohmann::json;
using ::testing::Contains;
using ::testing::HasSubstr;

class LocateRunTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("pelorin-locate-test"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  int Run(std::vector<std::string> args, std::vector<std::string>& lines, std::string& errors) {
    test::ChildProcess desktop(PELORIN_DESKTOP_BIN, test::WithRunDir(args, dir_));
    std::string line;
    while (desktop.ReadLine(line, 120000)) lines.push_back(line);
    const int status = desktop.Wait(10000);
    errors = desktop.Errors();
    return status;
  }
  Json Report() const { return Json::parse(std::ifstream(dir_ / "report.json")); }
  std::string ReportPath() const { return (dir_ / "report.json").string(); }

  std::filesystem::path dir_;
};

TEST_F(LocateRunTest, TheModuleLocatesItselfOnTheSampleFloor) {
  std::vector<std::string> lines;
  std::string errors;
  ASSERT_EQ(Run({"--fast", "--until", "located", "--report", ReportPath()}, lines, errors), 0) << errors;
  const Json report = Report();
  EXPECT_EQ(report["located"], true);
  EXPECT_GT(report["firstFixSeconds"].get<double>(), 0);
  EXPECT_GE(report["signalMax"].get<int>(), 1);
  EXPECT_GE(report["fixes"].get<int>(), 1) << "pelorin-vps positioned a frame";
  EXPECT_LT(report["positionErrorMedianMetres"].get<double>(), 0.10);
  EXPECT_THAT(lines, Contains(HasSubstr("located (position error")));

  ASSERT_EQ(Run({"--fast", "--positioning", "simulated", "--until", "located", "--report", ReportPath()}, lines, errors), 0)
      << errors;
  EXPECT_EQ(Report()["located"], true) << "the first simulated fix ends the run";
  EXPECT_EQ(Report()["fixes"], 1);
}

TEST_F(LocateRunTest, WalkingTheHallTheFixesFollowThePhoneAndTheSignalClimbs) {
  std::vector<std::string> lines;
  std::string errors;
  ASSERT_EQ(Run({"--fast", "--scenario", std::string(PELORIN_SCENARIOS) + "/locate-walk.json", "--report", ReportPath()},
                lines, errors), 0)
      << errors;
  const Json report = Report();
  EXPECT_EQ(report["located"], true);
  EXPECT_EQ(report["signalMax"], 3);
  EXPECT_EQ(report["signalIndex"], 3) << "still located at the end of the walk";
  EXPECT_LT(report["positionErrorMedianMetres"].get<double>(), 0.25) << "the tracking drifts; the fixes pull it back";
  EXPECT_THAT(lines, Contains(HasSubstr("signal 3 (position error")));
}

TEST_F(LocateRunTest, APhoneOnARecordedWalkIsFollowed) {
  std::vector<std::string> lines;
  std::string errors;
  ASSERT_EQ(Run({"--fast", "--walk", std::string(PELORIN_SCENARIOS) + "/walks/hall-north-east.txt", "--seconds", "8",
                 "--report", ReportPath()},
                lines, errors), 0)
      << errors;
  const Json report = Report();
  EXPECT_EQ(report["located"], true);
  EXPECT_EQ(report["signalMax"], 3);
  EXPECT_LT(report["positionErrorMedianMetres"].get<double>(), 0.25);
  ASSERT_NE(Run({"--walk", (dir_ / "none.txt").string()}, lines, errors), 0);
  EXPECT_THAT(errors, HasSubstr("cannot read"));
}

TEST_F(LocateRunTest, AnotherPositioningServerIsUsedWithoutStartingOne) {
  test::ChildProcess vps(PELORIN_VPS_BIN, {});
  std::string first;
  ASSERT_TRUE(vps.ReadLine(first)) << vps.Errors();
  std::vector<std::string> lines;
  std::string errors;
  ASSERT_EQ(Run({"--fast", "--vps", "127.0.0.1", "--until", "located", "--report", ReportPath()}, lines, errors), 0)
      << errors;
  EXPECT_EQ(Report()["located"], true);
  EXPECT_EQ(Report()["fixes"], 0) << "only an in-process server is counted";
  EXPECT_THAT(lines, Contains(HasSubstr("positioning http://127.0.0.1:8000")));
}

TEST_F(LocateRunTest, ATakenPositioningPortIsOneLineAndAFailure) {
  const int holder = socket(AF_INET, SOCK_STREAM, 0);
  const int reuse = 1;
  setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(8999);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << "port 8999 is in use";
  ASSERT_EQ(listen(holder, 1), 0);
  std::vector<std::string> lines;
  std::string errors;
  const int status = Run({"--fast", "--until", "located"}, lines, errors);
  close(holder);
  EXPECT_EQ(status, 1);
  EXPECT_THAT(errors, HasSubstr("pelorin-desktop: cannot start pelorin-vps on 127.0.0.1:8000, 8999 and 8100"));
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace
}  // namespace pel
