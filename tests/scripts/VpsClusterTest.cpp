// scripts/vps-cluster end to end: Redis, replicas and HAProxy on loopback ports of the test's
// choosing; a session opened through one replica is used through another, a replica killed is
// taken out by the health check and a restarted one comes back, Ctrl-C stops everything.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <thread>

#include "engine/json/JsonValue.h"
#include "positioning/client/RequestSignature.h"
#include "servers/positioning/VpsOptions.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Loopback.h"
#include "tests/support/RedisProcess.h"
#include "tests/support/TestWorld.h"
#include "vpas.pb.h"

namespace pel {
namespace {

using namespace std::chrono_literals;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct ReplicaLine {
  std::string positioning, mapId, log;
  int pid = 0;
};

/// The script running until Ctrl-C, with what it printed about itself.
class Cluster {
 public:
  Cluster(int replicas, const std::filesystem::path& runDir, std::vector<std::string> extra = {}) {
    // A port that was free a moment ago; the script says so when B+999 or B+100 is not.
    for (int attempt = 0; attempt < 5 && front_.empty(); ++attempt) {
      const int base = test::PortOf(test::RefusedBase());
      if (base > 64536) continue;
      std::vector<std::string> args = {std::to_string(replicas), "--port-base", std::to_string(base), "--run-dir",
                                       runDir.string(), "--build", PELORIN_BUILD_DIR, "--seconds", "120", "--"};
      args.insert(args.end(), extra.begin(), extra.end());
      script_ = std::make_unique<test::ChildProcess>(PELORIN_SOURCE_DIR "/scripts/vps-cluster", args);
      std::string line;
      const std::regex replica(R"(replica \d+ (\S+) (\S+) (\S+) \(pid (\d+))");
      const std::regex redis(R"(redis (redis://\S+) )");
      while (script_->ReadLine(line, 15000)) {
        std::smatch m;
        if (std::regex_search(line, m, replica)) replicas_.push_back({m[1], m[2], m[3], std::stoi(m[4])});
        if (std::regex_search(line, m, redis)) redis_ = m[1];
        if (line.rfind("vps-cluster: front ", 0) == 0) front_ = "http://127.0.0.1:" + std::to_string(base);
        if (line.find("Ctrl-C") != std::string::npos) break;
      }
      if (front_.empty()) replicas_.clear();
    }
  }
  /// Ctrl-C; the script's exit status.
  int Interrupt() {
    script_->Signal(SIGINT);
    return script_->Wait(15000);
  }
  std::string errors() { return script_->Errors(); }

  std::unique_ptr<test::ChildProcess> script_;
  std::string front_;
  std::string redis_;
  std::vector<ReplicaLine> replicas_;
};

struct Answer {
  int status = 0;
  std::string replica;
  std::string body;
};

Answer Post(const std::string& base, const std::string& path, const std::string& body, const std::string& type) {
  httplib::Client client(base);
  client.set_read_timeout(5, 0);
  auto result = client.Post(path, body, type);
  if (!result) return {};
  return {result->status, result->get_header_value("X-Pelorin-Replica"), result->body};
}

std::string OpenSession(const std::string& base) {
  const int64_t ms = NowMs();
  const std::string sign =
      RequestSign({{"app_id", int64_t{0}}, {"map_id", int64_t{120}}, {"timestamp", ms}}, vps_server::VpsOptions().salt);
  const Answer answer = Post(base, "/ar-vps-ui/createsession",
                             R"({"app_id":0,"map_id":120,"timestamp":)" + std::to_string(ms) + R"(,"sign":")" + sign + "\"}",
                             "application/json");
  if (answer.status != 200) return {};
  return JsonValue::Parse(answer.body)->At("data.session_id")->asString();
}

Answer Frame(const std::string& base, const std::string& session) {
  pelorin::vpas::FrameRequest request;
  request.set_session_id(session);
  request.set_frame_id(1);
  for (double v : {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}) request.mutable_tracking_pose()->add_values(v);
  return Post(base, "/ar-vps-ui/trackframe", request.SerializeAsString(), "application/protobuf");
}

/// The replicas that answered `count` frames of `session` through `base`; empty when one failed.
std::set<std::string> FramesAnsweredBy(const std::string& base, const std::string& session, int count) {
  std::set<std::string> replicas;
  for (int i = 0; i < count; ++i) {
    const Answer answer = Frame(base, session);
    if (answer.status != 200) return {};
    replicas.insert(answer.replica);
  }
  return replicas;
}

class VpsClusterTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("pelorin-vps-cluster-test"); }
  void TearDown() override {
    // What HAProxy logged (only what went wrong) says why a request failed.
    if (HasFailure()) std::cerr << std::ifstream(dir_ / "run" / "haproxy.log").rdbuf();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(VpsClusterTest, ASessionOpenedThroughOneReplicaIsUsedThroughAnotherDirectAndThroughTheFront) {
  Cluster cluster(2, dir_ / "run");
  ASSERT_FALSE(cluster.front_.empty()) << cluster.errors();
  ASSERT_EQ(cluster.replicas_.size(), 2u);
  const std::string direct = OpenSession(cluster.replicas_[0].positioning);
  ASSERT_FALSE(direct.empty());
  EXPECT_EQ(Frame(cluster.replicas_[1].positioning, direct).status, 200);

  const std::string fronted = OpenSession(cluster.front_);
  ASSERT_FALSE(fronted.empty());
  EXPECT_THAT(FramesAnsweredBy(cluster.front_, fronted, 4), ::testing::ElementsAre("replica1", "replica2"));
  for (const char* file : {"haproxy.cfg", "redis.conf", "replica-1.log"}) {
    EXPECT_TRUE(std::filesystem::exists(dir_ / "run" / file)) << file << " is written in the run folder";
  }

  EXPECT_EQ(cluster.Interrupt(), 0);
  for (const std::string& url : {cluster.front_, cluster.replicas_[0].positioning, cluster.replicas_[1].positioning}) {
    EXPECT_FALSE(test::WaitForListener(test::PortOf(url), 100)) << url << " is stopped";
  }
  EXPECT_FALSE(test::WaitForListener(test::PortOf(cluster.redis_), 100)) << "Redis is stopped";
}

TEST_F(VpsClusterTest, AKilledReplicaIsTakenOutAndARestartedOneComesBackWithoutASessionLost) {
  Cluster cluster(2, dir_ / "run");
  ASSERT_FALSE(cluster.front_.empty()) << cluster.errors();
  const std::string session = OpenSession(cluster.front_);
  ASSERT_FALSE(session.empty());

  const ReplicaLine first = cluster.replicas_[0];
  ::kill(first.pid, SIGKILL);
  EXPECT_THAT(FramesAnsweredBy(cluster.front_, session, 6), ::testing::ElementsAre("replica2"))
      << "every frame answered while replica 1 is gone";

  test::ChildProcess restarted(PELORIN_VPS_BIN, {"--port", std::to_string(test::PortOf(first.positioning)), "--map-id-port",
                                                 std::to_string(test::PortOf(first.mapId)), "--log-port",
                                                 std::to_string(test::PortOf(first.log)), "--sessions", cluster.redis_});
  std::set<std::string> answered;
  for (int i = 0; i < 40 && !answered.contains("replica1"); ++i) {
    std::this_thread::sleep_for(100ms);
    const Answer answer = Frame(cluster.front_, session);
    ASSERT_EQ(answer.status, 200) << "frame " << i;
    answered.insert(answer.replica);
  }
  EXPECT_TRUE(answered.contains("replica1")) << "the health check put the restarted replica back";
  EXPECT_EQ(cluster.Interrupt(), 0);
}

}  // namespace
}  // namespace pel
