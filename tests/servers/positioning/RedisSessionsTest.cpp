// Sessions kept in Redis: shared by replicas, expiring when idle, and a store that goes away
// and comes back. Against a redis-server of the test's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "engine/core/Debug.h"
#include "engine/json/JsonValue.h"
#include "positioning/client/RequestSignature.h"
#include "servers/positioning/VpsServer.h"
#include "tests/support/RedisProcess.h"
#include "tests/support/TestWorld.h"
#include "vpas.pb.h"

namespace pel::vps_server {
namespace {

using namespace std::chrono_literals;

// Its salt signs the requests; StartReplica leaves the salt at the default too, so the signatures
// match.
const VpsOptions kDefaults;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

/// One replica in this process.
class Replica {
 public:
  // Start has finished before the thread runs, so its result is known as soon as the constructor
  // returns.
  explicit Replica(VpsOptions options) : server_(std::move(options)) {
    std::string error;
    started_ = server_.Start(error);
    if (started_) thread_ = std::thread([this] { server_.Run(); });
  }
  ~Replica() {
    // Stop ends Run before the join; after a failed start there is no thread to join.
    server_.Stop();
    if (thread_.joinable()) thread_.join();
  }
  bool started() const { return started_; }

  // Returns the HTTP status, or 0 when no answer came at all, as on a refused connection or the 5
  // s read timeout.
  int Post(const std::string& path, const std::string& body, std::string* answer = nullptr) {
    httplib::Client client(server_.positioningUrl());
    client.set_read_timeout(5, 0);
    auto result = client.Post(path, body, "application/json");
    if (answer && result) *answer = result->body;
    return result ? result->status : 0;
  }
  /// A new session's id; empty when it was refused.
  std::string Open() {
    const int64_t ms = NowMs();
    // The signature covers the timestamp sent in the body, so both must use the same ms.
    const std::string sign = RequestSign({{"app_id", int64_t{0}}, {"map_id", int64_t{120}}, {"timestamp", ms}}, kDefaults.salt);
    std::string answer;
    if (Post("/ar-vps-ui/createsession",
             R"({"app_id":0,"map_id":120,"timestamp":)" + std::to_string(ms) + R"(,"sign":")" + sign + "\"}", &answer) != 200) {
      return {};
    }
    return JsonValue::Parse(answer)->At("data.session_id")->asString();
  }
  int Frame(const std::string& session) {
    pelorin::vpas::FrameRequest request;
    request.set_session_id(session);
    request.set_frame_id(1);
    // The identity rotation in nine values, followed by the position (1, 2, 3).
    for (double v : {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}) request.mutable_tracking_pose()->add_values(v);
    return Post("/ar-vps-ui/trackframe", request.SerializeAsString());
  }
  int Close(const std::string& session) {
    const int64_t ms = NowMs();
    // Here app_id goes into the body but not into the signature, unlike in Open.
    const std::string sign = RequestSign({{"session_id", session}, {"timestamp", ms}}, kDefaults.salt);
    return Post("/ar-vps-ui/sessiondestroy", R"({"session_id":")" + session + R"(","app_id":0,"timestamp":)" +
                                                 std::to_string(ms) + R"(,"sign":")" + sign + "\"}");
  }

 private:
  VpsServer server_;
  bool started_ = false;
  std::thread thread_;
};

class RedisSessionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir("pelorin-redis");
    redis_ = std::make_unique<test::RedisProcess>(dir_);
    ASSERT_FALSE(redis_->url().empty()) << "redis-server did not start";
  }
  void TearDown() override {
    // The Redis process was given this folder, so it goes before the folder is removed.
    redis_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::unique_ptr<Replica> StartReplica(int idleSeconds = 300) {
    VpsOptions options;
    // Port 0 gives each replica free ports, so several can run in one process; what they share is
    // the Redis url.
    options.port = options.mapIdPort = options.logPort = 0;
    options.sessions = redis_->url();
    options.sessionIdleSeconds = idleSeconds;
    auto replica = std::make_unique<Replica>(options);
    EXPECT_TRUE(replica->started());
    return replica;
  }

  std::filesystem::path dir_;
  std::unique_ptr<test::RedisProcess> redis_;
};

TEST_F(RedisSessionsTest, ASessionOpenedOnOneReplicaIsUsedAndClosedOnAnother) {
  auto a = StartReplica();
  auto b = StartReplica();
  const std::string id = a->Open();
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(b->Frame(id), 200);
  EXPECT_EQ(a->Frame(id), 200);
  EXPECT_EQ(b->Close(id), 200);
  EXPECT_EQ(a->Frame(id), 404) << "closed on the other replica";
  EXPECT_EQ(a->Close(id), 404);
  // Has the length of a real id but was never opened, so it must be answered as unknown.
  EXPECT_EQ(b->Frame("0123456789abcdef0123456789abcdef"), 404);
}

TEST_F(RedisSessionsTest, ASessionExpiresAfterTheIdleLimitUnlessUsed) {
  auto a = StartReplica(1);
  auto b = StartReplica(1);
  const std::string used = a->Open();
  const std::string idle = a->Open();
  // Four uses 400 ms apart: each gap is below the 1 s limit, but together they make 1.6 s, so
  // `used` lives only because its time restarts, and `idle` expires.
  for (int i = 0; i < 4; ++i) {
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(b->Frame(used), 200) << "each use restarts the idle time (" << i << ")";
  }
  EXPECT_EQ(b->Frame(idle), 404) << "1.6 s without a use";
}

TEST_F(RedisSessionsTest, WhileRedisIsDownCallsAre503WithOneLogLineAndTheReplicaRecovers) {
  auto a = StartReplica();
  std::vector<std::string> lines;
  const int listener = Debug::AddListener([&](const std::string& m, const std::string&, LogType) {
    if (m.find("session store") != std::string::npos) lines.push_back(m);
  });
  const std::string before = a->Open();
  ASSERT_FALSE(before.empty());
  redis_->Stop();
  EXPECT_EQ(a->Frame(before), 503);
  // Open gives an empty id for any status but 200, so this shows the refusal without its code.
  EXPECT_EQ(a->Open(), "");
  EXPECT_EQ(a->Close(before), 503);
  EXPECT_EQ(lines.size(), 1u) << "one line for the whole outage";
  ASSERT_TRUE(redis_->Start());
  // A new session is opened instead of reusing `before`, so the test does not depend on Redis
  // keeping data over the restart.
  const std::string after = a->Open();
  EXPECT_EQ(after.size(), 32u) << "the replica connects again";
  EXPECT_EQ(a->Frame(after), 200);
  // The listener holds a reference to `lines`, so it must be gone before the vector is.
  Debug::RemoveListener(listener);
  // Fatal, because the next checks index both entries.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], ::testing::HasSubstr("cannot be used"));
  EXPECT_THAT(lines[1], ::testing::HasSubstr("answers again"));
}

}  // namespace
}  // namespace pel::vps_server
