// pelorin-vps's HTTP front: slow clients starve no one, and what the front refuses is refused
// with the stand-in's JSON error.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/json/JsonValue.h"
#include "positioning/client/RequestSignature.h"
#include "servers/positioning/VpsServer.h"
#include "tests/support/RawHttp.h"

namespace pel::vps_server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::BodyOf;
using test::RawHttpClient;
using test::StatusOf;

// Each test gets its own server, whose Run occupies a second thread while the test body talks to
// it over loopback sockets.
class VpsFrontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VpsOptions options;
    // Port 0 lets the system pick a free port for each listener, so the tests must ask the server
    // for its ports after Start.
    options.port = options.mapIdPort = options.logPort = 0;
    server_ = std::make_unique<VpsServer>(options);
    std::string error;
    ASSERT_TRUE(server_->Start(error)) << error;
    thread_ = std::thread([this] { server_->Run(); });
  }
  void TearDown() override {
    // The join waits for Run to return, so Stop has to come first; the other way round the test
    // would hang.
    server_->Stop();
    thread_.join();
  }
  // Sends the text byte for byte on a connection of its own, so a request that a proper HTTP
  // client would not produce can be tried, and one refused request cannot affect the next.
  std::string Exchange(const std::string& request) {
    RawHttpClient client(server_->port());
    client.Send(request);
    return client.ReadAnswer();
  }

  std::unique_ptr<VpsServer> server_;
  std::thread thread_;
};

TEST_F(VpsFrontTest, FiftySlowAndManyIdleConnectionsLeaveOthersAnsweredWithinASecond) {
  std::vector<std::unique_ptr<RawHttpClient>> idle, slow;
  for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<RawHttpClient>(server_->port()));
  for (int i = 0; i < 50; ++i) slow.push_back(std::make_unique<RawHttpClient>(server_->port()));
  // Each slow client sends its head a byte at a time, every 200 ms.
  std::atomic<bool> done{false};
  // The head and body are 72 bytes, so at 200 ms a byte they take over 14 seconds. Ten calls that
  // each keep to the one-second limit, with their pauses, need at most about 12, so the slow
  // requests are still incomplete throughout the measurement.
  std::thread dripping([&] {
    const std::string head = "POST /ar-vps-ui/createsession HTTP/1.1\r\nHost: t\r\nContent-Length: 2\r\n\r\n{}";
    for (size_t at = 0; !done && at < head.size(); ++at) {
      for (auto& client : slow) client->Send(head.substr(at, 1));
      std::this_thread::sleep_for(200ms);
    }
  });
  const VpsOptions defaults;
  httplib::Client client(server_->positioningUrl());
  // Longer than the one second allowed, so an answer that is merely late still arrives and fails
  // on its time.
  client.set_read_timeout(5, 0);
  for (int i = 0; i < 10; ++i) {
    const int64_t ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The signature covers the same three values that the body carries, with a new time stamp for
    // each call.
    const std::string sign =
        RequestSign({{"app_id", int64_t{0}}, {"map_id", int64_t{7}}, {"timestamp", ms}}, defaults.salt);
    const std::string body =
        R"({"app_id":0,"map_id":7,"timestamp":)" + std::to_string(ms) + R"(,"sign":")" + sign + "\"}";
    const auto start = Clock::now();
    auto answer = client.Post("/ar-vps-ui/createsession", body, "application/json");
    EXPECT_LT(Clock::now() - start, 1s) << "call " << i;
    EXPECT_TRUE(answer && answer->status == 200) << "call " << i;
    std::this_thread::sleep_for(200ms);
  }
  // Set before the join, so the dripping thread stops at its next check instead of sending the
  // rest of the head.
  done = true;
  dripping.join();
}

TEST_F(VpsFrontTest, RequestsTheFrontRefusesGetTheJsonErrorAndNoCallRuns) {
  const std::string post = "POST /ar-vps-ui/createsession HTTP/1.1\r\nHost: t\r\n";
  std::string manyHeaders;
  // Makes X-0 to X-100, which come on top of Host and Content-Length.
  for (int i = 0; i < 101; ++i) manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
  // Chunk sizes are hexadecimal: 800001 is 8388609 bytes, one more than 8 MiB. The zero chunk ends
  // the body properly, so size is the only thing wrong with it.
  const std::string bigChunk = std::string("800001\r\n") + std::string(0x800001, 'x') + "\r\n0\r\n\r\n";
  struct Case {
    std::string name;
    std::string request;
    int status;
  };
  // The sized body over 8 MiB sends its head alone, so that refusal has to come from the declared
  // length without waiting for any body.
  const Case cases[] = {
      {"conflicting lengths", post + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}x", 400},
      {"a length beside chunks", post + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
       400},
      {"a chunked body over 8 MiB", post + "Transfer-Encoding: chunked\r\n\r\n" + bigChunk, 413},
      {"a sized body over 8 MiB", post + "Content-Length: 8388609\r\n\r\n", 413},
      {"101 header lines", post + manyHeaders + "Content-Length: 2\r\n\r\n{}", 431},
      {"a method nobody knows", "FOO /ar-vps-ui/sessions HTTP/1.1\r\nHost: t\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    const std::string answer = Exchange(c.request);
    EXPECT_EQ(StatusOf(answer), c.status) << c.name;
    const std::optional<JsonValue> body = JsonValue::Parse(BodyOf(answer));
    ASSERT_TRUE(body) << c.name << ": " << answer;
    EXPECT_EQ(body->Find("code")->asInteger(), c.status) << c.name;
    EXPECT_EQ(body->Find("message")->asString(), "the request failed with HTTP status " + std::to_string(c.status));
  }
  EXPECT_TRUE(server_->received().empty()) << "no refused request reached a call";
}

TEST_F(VpsFrontTest, ABodyOfEightMiBIsReadWholeAndRangesAreNotHonoured) {
  // 8 << 20 is 8388608 bytes, exactly one less than the length refused with 413 above, so the two
  // tests pin both sides of the limit.
  const std::string frame(8 << 20, 'x');
  const std::string answer =
      Exchange("POST /ar-vps-ui/trackframe HTTP/1.1\r\nHost: t\r\nContent-Length: " + std::to_string(frame.size()) +
               "\r\n\r\n" + frame);
  EXPECT_EQ(StatusOf(answer), 400) << "read whole, then found not to be a frame request";
  ASSERT_EQ(server_->received().size(), 1u);
  EXPECT_EQ(server_->received()[0].bodyBytes, frame.size());
  const std::string s = std::to_string(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  const std::string query = "timestamp=" + s + "&sign=" + RequestSign({{"timestamp", s}}, VpsOptions().salt);
  // A server that honoured these would answer 206 with part of the body. The second one also
  // repeats ranges, which could make an answer larger than the whole.
  for (const char* range : {"bytes=0-3", "bytes=0-1,3-4,0-1,3-4"}) {
    RawHttpClient client(server_->logPort());
    client.Send("GET /ar-client/log_collector/reports?" + query + " HTTP/1.1\r\nHost: t\r\nRange: " + range + "\r\n\r\n");
    const std::string listed = client.ReadAnswer();
    EXPECT_EQ(StatusOf(listed), 200) << range;
    EXPECT_EQ(BodyOf(listed), R"({"reports":[]})") << range;
  }
}

}  // namespace
}  // namespace pel::vps_server
