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
#include <set>
#include <thread>

#include "engine/json/JsonValue.h"
#include "positioning/client/RequestSignature.h"
#include "servers/positioning/VpsOptions.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Loopback.h"
#include "tests/support/RedisProcess.h"
#include "tests/support/VpsCluster.h"
#include "tests/support/TestWorld.h"
#include "vpas.pb.h"

namespace pel {
namespace {

using namespace std::chrono_literals;

// Uses the wall clock, since the value goes out as the request's epoch timestamp in milliseconds;
// a steady clock has no such epoch.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// What one POST brought back. `status` stays 0 when no HTTP response came at all, so a check
// against 200 covers transport failures too.
struct Answer {
  int status = 0;
  std::string replica;
  std::string body;
};

// Makes a new client for each call, so no connection is carried over from one request to the next
// and the front can choose a replica afresh.
Answer Post(const std::string& base, const std::string& path, const std::string& body, const std::string& type) {
  httplib::Client client(base);
  client.set_read_timeout(5, 0);
  auto result = client.Post(path, body, type);
  if (!result) return {};
  return {result->status, result->get_header_value("X-Pelorin-Replica"), result->body};
}

// Opens a session for app 0 on map 120 and returns its id, or an empty string on any status but
// 200. The time is read once because the signature covers the same app_id, map_id and timestamp
// that the body carries; a second reading could differ and break the match.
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

// Sends one frame of `session`. The pose is twelve values, the nine of an identity matrix followed
// by 1, 2, 3, and the frame id is 1 on every call.
Answer Frame(const std::string& base, const std::string& session) {
  pelorin::vpas::FrameRequest request;
  request.set_session_id(session);
  request.set_frame_id(1);
  for (double v : {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}) request.mutable_tracking_pose()->add_values(v);
  return Post(base, "/ar-vps-ui/trackframe", request.SerializeAsString(), "application/protobuf");
}

/// The replicas that answered `count` frames of `session` through `base`; empty when one failed.
std::set<std::string> FramesAnsweredBy(const std::string& base, const std::string& session, int count) {
  // A set drops repeats and sorts the names, so callers can compare it with a fixed list whichever
  // replica answered first.
  std::set<std::string> replicas;
  for (int i = 0; i < count; ++i) {
    const Answer answer = Frame(base, session);
    // One failed frame discards the names gathered so far, so a caller expecting names also checks
    // that all `count` frames succeeded.
    if (answer.status != 200) return {};
    replicas.insert(answer.replica);
  }
  return replicas;
}

class VpsClusterTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("pelorin-vps-cluster-test"); }
  test::VpsCluster Start(int replicas) {
    return test::VpsCluster(PELORIN_SOURCE_DIR "/scripts/vps-cluster", PELORIN_BUILD_DIR, replicas, dir_ / "run");
  }
  // Runs after the test body's local cluster is destroyed; the log has to be printed before the
  // folder holding it is removed.
  void TearDown() override {
    // What HAProxy logged (only what went wrong) says why a request failed.
    if (HasFailure()) std::cerr << std::ifstream(dir_ / "run" / "haproxy.log").rdbuf();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(VpsClusterTest, ASessionOpenedThroughOneReplicaIsUsedThroughAnotherDirectAndThroughTheFront) {
  test::VpsCluster cluster = Start(2);
  ASSERT_FALSE(cluster.front().empty()) << cluster.errors();
  ASSERT_EQ(cluster.replicas().size(), 2u);
  const std::string direct = OpenSession(cluster.replicas()[0].positioning);
  ASSERT_FALSE(direct.empty());
  // Goes straight to the second replica, past the front, so a 200 means it found a session that
  // the first one opened.
  EXPECT_EQ(Frame(cluster.replicas()[1].positioning, direct).status, 200);

  const std::string fronted = OpenSession(cluster.front());
  ASSERT_FALSE(fronted.empty());
  // Four frames must reach both replicas at least once.
  EXPECT_THAT(FramesAnsweredBy(cluster.front(), fronted, 4), ::testing::ElementsAre("replica1", "replica2"));
  for (const char* file : {"haproxy.cfg", "redis.conf", "replica-1.log"}) {
    EXPECT_TRUE(std::filesystem::exists(dir_ / "run" / file)) << file << " is written in the run folder";
  }

  // Has to come before the listener checks below, which expect every port to be closed.
  EXPECT_EQ(cluster.Interrupt(), 0);
  for (const std::string& url : {cluster.front(), cluster.replicas()[0].positioning, cluster.replicas()[1].positioning}) {
    EXPECT_FALSE(test::WaitForListener(test::PortOf(url), 100)) << url << " is stopped";
  }
  EXPECT_FALSE(test::WaitForListener(test::PortOf(cluster.redis()), 100)) << "Redis is stopped";
}

TEST_F(VpsClusterTest, AKilledReplicaIsTakenOutAndARestartedOneComesBackWithoutASessionLost) {
  test::VpsCluster cluster = Start(2);
  ASSERT_FALSE(cluster.front().empty()) << cluster.errors();
  const std::string session = OpenSession(cluster.front());
  ASSERT_FALSE(session.empty());

  // Copied before the kill, as its ports are needed again for the restart.
  const test::ClusterReplica first = cluster.replicas()[0];
  ::kill(first.pid, SIGKILL);
  // Sent right after the kill with no wait, so the front has to cover for the dead replica even
  // before a health check notices.
  EXPECT_THAT(FramesAnsweredBy(cluster.front(), session, 6), ::testing::ElementsAre("replica2"))
      << "every frame answered while replica 1 is gone";

  // Takes over the killed replica's three ports, where the front expects it, and the same Redis,
  // where the open session is kept.
  test::ChildProcess restarted(PELORIN_VPS_BIN, {"--port", std::to_string(test::PortOf(first.positioning)), "--map-id-port",
                                                 std::to_string(test::PortOf(first.mapId)), "--log-port",
                                                 std::to_string(test::PortOf(first.log)), "--sessions", cluster.redis()});
  std::set<std::string> answered;
  // Tries up to 40 frames, 100 ms apart, so the replica has at least 4 s to return; stops at its
  // first answer.
  for (int i = 0; i < 40 && !answered.contains("replica1"); ++i) {
    std::this_thread::sleep_for(100ms);
    const Answer answer = Frame(cluster.front(), session);
    // Checked on each try, so the replica's return may not cost a single frame either.
    ASSERT_EQ(answer.status, 200) << "frame " << i;
    answered.insert(answer.replica);
  }
  EXPECT_TRUE(answered.contains("replica1")) << "the health check put the restarted replica back";
  EXPECT_EQ(cluster.Interrupt(), 0);
}

}  // namespace
}  // namespace pel
