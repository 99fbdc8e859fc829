// pelorin-desktop walking against a 3-replica scripts/vps-cluster through its front: one replica
// killed mid-walk, another stopped until HAProxy's health check takes it out and then started
// again; the phone stays located throughout.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/support/ChildProcess.h"
#include "tests/support/Loopback.h"
#include "tests/support/RunDir.h"
#include "tests/support/TestWorld.h"
#include "tests/support/VpsCluster.h"

namespace pel {
namespace {

using Json = nlohmann::json;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

// The test localiser puts the phone's tracking frame where the runner's phone starts, at the
// entrance (y down in the map).
const std::vector<std::string> kLocaliser = {"--localiser", "test", "--offset", "0,-1.55,-9,0"};

std::string FileText(const std::filesystem::path& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

/// The positioning calls a replica's log says it answered ("[Log] vps: POST /ar-vps-ui/... 200");
/// a line a killed replica left unfinished is not one.
std::vector<std::string> Calls(const std::string& log) {
  std::vector<std::string> calls;
  for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = log.substr(at, end - at);
    if (line.find(" /ar-vps-ui/") != std::string::npos) calls.push_back(line);
  }
  return calls;
}

int FramesAnswered(const std::string& log) {
  int count = 0;
  for (const std::string& call : Calls(log)) count += call.ends_with("/trackframe 200") ? 1 : 0;
  return count;
}

/// What HAProxy answered the phone other than 200 (it logs only what went wrong and retries).
std::vector<std::string> FrontErrors(const std::string& log) {
  std::vector<std::string> errors;
  const std::regex answered(R"( positioning/\S+ \S+ (\d+) )");
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, answered) && m[1] != "200") errors.push_back(line);
  }
  return errors;
}

/// The time of a timeline line ("[   12.34 s] ..."), or -1.
double LineSeconds(const std::string& line) {
  const size_t open = line.find('['), unit = line.find(" s]");
  return open == 0 && unit != std::string::npos ? std::stod(line.substr(1, unit - 1)) : -1;
}

/// Waits up to 10 s for `text` in HAProxy's log.
bool HaproxyLogs(const std::filesystem::path& log, const std::string& text) {
  for (int i = 0; i < 200; ++i) {
    if (FileText(log).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

class ClusterRunTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("pelorin-cluster-run-test"); }
  void TearDown() override {
    if (HasFailure()) std::cerr << FileText(dir_ / "cluster" / "haproxy.log");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(ClusterRunTest, ARunStaysLocatedWhileOneReplicaIsKilledMidWalkAndAnotherIsRestarted) {
  test::VpsCluster cluster(PELORIN_SOURCE_DIR "/scripts/vps-cluster", PELORIN_BUILD_DIR, 3, dir_ / "cluster", kLocaliser);
  ASSERT_FALSE(cluster.front().empty()) << cluster.errors();
  ASSERT_EQ(cluster.replicas().size(), 3u);
  const test::ClusterReplica killed = cluster.replicas()[0], restarted = cluster.replicas()[1];

  // Twice round the hall, then standing: 9 walks and the last wait long enough for the
  // restarted replica to be checked back in and answer.
  std::ofstream(dir_ / "walk.json") << R"([{"wait": 3},
    {"walkTo": [6, -5]}, {"walkTo": [6, 5]}, {"walkTo": [-6, 5]}, {"walkTo": [-6, -5]},
    {"walkTo": [6, -5]}, {"walkTo": [6, 5]}, {"walkTo": [-6, 5]}, {"walkTo": [-6, -5]}, {"walkTo": [0, -9]},
    {"wait": 30}])";
  const std::string report = (dir_ / "report.json").string();
  test::ChildProcess desktop(PELORIN_DESKTOP_BIN,
                             test::WithRunDir({"--fast", "--port", "0", "--vps", "127.0.0.1:" + std::to_string(cluster.base()),
                                               "--scenario", (dir_ / "walk.json").string(), "--seconds", "300",
                                               "--report", report},
                                              dir_));
  std::unique_ptr<test::ChildProcess> again;
  std::string againLog;
  double killedAt = -1, restartedAt = -1;
  int answeredBeforeKill = 0;
  std::string line;
  const std::filesystem::path haproxyLog = dir_ / "cluster" / "haproxy.log";
  while (desktop.ReadLine(line, 120000)) {
    if (killedAt < 0 && line.find("step 3/11") != std::string::npos) {
      answeredBeforeKill = FramesAnswered(FileText(dir_ / "cluster" / "replica-1.log"));
      ::kill(killed.pid, SIGKILL);
      killedAt = LineSeconds(line);
    }
    if (restartedAt < 0 && line.find("step 6/11") != std::string::npos) {
      ::kill(restarted.pid, SIGTERM);
      ASSERT_TRUE(HaproxyLogs(haproxyLog, "positioning/replica2 is DOWN")) << "the health check took it out";
      std::vector<std::string> same = {"--port", std::to_string(test::PortOf(restarted.positioning)), "--map-id-port",
                                       std::to_string(test::PortOf(restarted.mapId)), "--log-port",
                                       std::to_string(test::PortOf(restarted.log)), "--sessions", cluster.redis()};
      same.insert(same.end(), kLocaliser.begin(), kLocaliser.end());
      again = std::make_unique<test::ChildProcess>(PELORIN_VPS_BIN, same);
      restartedAt = LineSeconds(line);
    }
    if (again) againLog = again->Errors();
  }
  ASSERT_EQ(desktop.Wait(10000), 0) << desktop.Errors();
  ASSERT_GT(restartedAt, killedAt);
  ASSERT_GT(killedAt, 0);
  EXPECT_TRUE(HaproxyLogs(haproxyLog, "positioning/replica1 is DOWN"));
  EXPECT_TRUE(HaproxyLogs(haproxyLog, "positioning/replica2 is UP")) << "the health check put it back";
  EXPECT_GT(answeredBeforeKill, 0) << "the killed replica was answering the walk's frames";
  againLog = again->Errors();
  EXPECT_GT(FramesAnswered(againLog), 0) << "the restarted replica answered frames of the walk";
  // Every replica, the restarted one too, found every session it was asked for, and no call
  // reached the phone as an error.
  for (const std::string& log : {FileText(dir_ / "cluster" / "replica-1.log"), FileText(dir_ / "cluster" / "replica-2.log"),
                                 FileText(dir_ / "cluster" / "replica-3.log"), againLog}) {
    for (const std::string& call : Calls(log)) EXPECT_TRUE(call.ends_with(" 200")) << call;
  }
  EXPECT_THAT(FrontErrors(FileText(haproxyLog)), ::testing::IsEmpty());

  const Json result = Json::parse(std::ifstream(report));
  EXPECT_EQ(result["located"], true);
  EXPECT_EQ(result["signalIndex"], 3) << "located at level 3 at the end";
  // From the first time the signal reached 3 it never fell: no fix was missing for long.
  double full = -1, last = 0;
  for (const Json& event : result["timeline"]) {
    const std::string text = event["event"];
    const double t = event["t"];
    last = t;
    if (full < 0 && text.rfind("signal 3", 0) == 0) full = t;
    if (full >= 0) {
      EXPECT_THAT(text, ::testing::Not(HasSubstr("no fix for"))) << t;
      EXPECT_THAT(text, ::testing::Not(HasSubstr("location lost"))) << t;
    }
  }
  ASSERT_GT(full, 0);
  EXPECT_LT(full, killedAt) << "located at level 3 before the first replica went";
  EXPECT_GT(last - restartedAt, 30) << "the walk went on well past the restart";
  EXPECT_EQ(cluster.Interrupt(), 0);
}

}  // namespace
}  // namespace pel
