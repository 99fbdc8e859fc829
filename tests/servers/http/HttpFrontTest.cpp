/*
 * Runs an HttpFront on a loopback port and talks to it through raw sockets, so that malformed
 * framing, half-sent requests and pipelining reach it byte for byte. The fixture binds the front,
 * serves from a thread of its own and stops it after each test; its subclasses differ only in the
 * limits they pass. The handler echoes method, path and body, so an answer shows what was parsed.
 * The last test builds its own front with a gate in the handler, to tell the reading thread's work
 * from the workers'.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "servers/http/ByteRanges.h"
#include "servers/http/HttpFront.h"
#include "tests/support/RawHttp.h"

namespace pel::http_server {
namespace {

using namespace std::chrono_literals;
using test::BodyOf;
using test::RawHttpClient;
using test::StatusOf;

// Each limit is low enough to be crossed by a few bytes or within half a second. The tests below
// rely on these numbers.
HttpFrontLimits SmallLimits() {
  HttpFrontLimits limits;
  limits.maxBodyBytes = 1024;
  limits.maxHeadBytes = 2048;
  limits.maxHeaderLines = 20;
  limits.idleTimeout = 300ms;
  limits.headTimeout = 400ms;
  limits.bodyTimeout = 400ms;
  limits.maxRequestsPerConnection = 3;
  limits.workers = 2;
  return limits;
}

/// Room for 20 connections that may idle for a minute.
HttpFrontLimits CrowdedLimits() {
  HttpFrontLimits limits;
  limits.maxConnections = 20;
  // A minute outlasts the test, so a place is freed by making room and not by the idle deadline.
  limits.idleTimeout = 60s;
  limits.workers = 2;
  return limits;
}

/// Two connections an address, and room for 1,500 bytes of bodies between all connections.
HttpFrontLimits BoundedLimits() {
  // SmallLimits allows bodies of 1,024 bytes, so a body of 1,000 passes that check and only the
  // shared 1,500 can refuse it.
  HttpFrontLimits limits = SmallLimits();
  limits.maxConnectionsPerAddress = 2;
  limits.maxHeldBodyBytes = 1500;
  // Longer than the 400 ms of SmallLimits, because the test leaves the first body unfinished while
  // it waits on other connections.
  limits.bodyTimeout = 5s;
  return limits;
}

/// Echoes what the handler was given; "/bytes" serves ten bytes as static content.
ServerResponse Echo(const ServerRequest& request) {
  if (request.path == "/bytes") return BytesResponse(request, "0123456789", "text/plain");
  return ServerResponse{200, "text/plain", request.method + " " + request.path + " [" + request.body + "]", {}};
}

class FrontFixture : public ::testing::Test {
 protected:
  explicit FrontFixture(HttpFrontLimits limits)
      : front_("test", limits, Echo, [](int status, const std::string& why) {
          return ServerResponse{status, "text/plain", why, {}};
        }) {}
  void SetUp() override {
    std::string error;
    // Port 0 has the system pick a free port; binding before the thread starts makes port() known
    // when a test body begins.
    ASSERT_TRUE(front_.Bind("127.0.0.1", 0, error)) << error;
    thread_ = std::thread([this] { front_.Run(); });
  }
  void TearDown() override {
    // Run serves until Stop is called, so the join must come second.
    front_.Stop();
    thread_.join();
  }
  /// Sends `request` on a new connection and returns the one answer.
  std::string Exchange(const std::string& request) {
    RawHttpClient client(front_.port());
    client.Send(request);
    return client.ReadAnswer();
  }

  HttpFront front_;
  std::thread thread_;
};

class HttpFrontTest : public FrontFixture {
 protected:
  HttpFrontTest() : FrontFixture(SmallLimits()) {}
};

class CrowdedFrontTest : public FrontFixture {
 protected:
  CrowdedFrontTest() : FrontFixture(CrowdedLimits()) {}
};

class BoundedFrontTest : public FrontFixture {
 protected:
  BoundedFrontTest() : FrontFixture(BoundedLimits()) {}
};

// Joins the parts of a POST. Every line in `headers` must bring its own CRLF, since only the blank
// line that ends the head is added here. No length is added either, so the caller decides how the
// body is framed.
std::string Post(const std::string& headers, const std::string& body) {
  return "POST /echo HTTP/1.1\r\nHost: t\r\n" + headers + "\r\n" + body;
}

TEST_F(HttpFrontTest, RequestsAreReadWhateverTheirFramingAndRefusedWhenAmbiguousOrTooLarge) {
  struct Case {
    const char* what;
    std::string request;
    int status;
    // Empty when the body is not compared.
    std::string body;
  };
  const std::string manyHeaders = [] {
    std::string h;
    for (int i = 0; i < 21; ++i) h += "X-" + std::to_string(i) + ": v\r\n";
    return h;
  }();
  // Chunk sizes are hexadecimal. The accepted chunked body is 3 bytes "hel" with an extension
  // after the size, 2 bytes "lo", the zero chunk and a trailer, which gives "hello". Sizes 200 and
  // 201 are 512 + 513 = 1,025 bytes, one over the limit, and ffffffffffffffff would wrap a 64-bit
  // running total. The malformed chunk announces 2 bytes but has "l" where the CRLF belongs. Of
  // the ten bytes, 2-4 includes both ends, -3 means the last three, and 10- starts just past index
  // 9.
  const Case cases[] = {
      {"a sized body", Post("Content-Length: 5\r\n", "hello"), 200, "POST /echo [hello]"},
      {"the same length twice", Post("Content-Length: 5\r\nContent-Length: 5\r\n", "hello"), 200, "POST /echo [hello]"},
      {"conflicting lengths", Post("Content-Length: 5\r\nContent-Length: 6\r\n", "hello!"), 400, ""},
      {"conflicting lengths in one header", Post("Content-Length: 5, 6\r\n", "hello!"), 400, ""},
      {"a signed length", Post("Content-Length: +5\r\n", "hello"), 400, ""},
      {"a chunked body", Post("Transfer-Encoding: chunked\r\n", "3;x=y\r\nhel\r\n2\r\nlo\r\n0\r\nT: 1\r\n\r\n"), 200,
       "POST /echo [hello]"},
      {"length beside chunked", Post("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", "5\r\nhello\r\n0\r\n\r\n"),
       400, ""},
      {"another coding", Post("Transfer-Encoding: gzip\r\n", ""), 501, ""},
      {"a body over the limit", Post("Content-Length: 1025\r\n", std::string(1025, 'x')), 413, ""},
      {"chunks over the limit",
       Post("Transfer-Encoding: chunked\r\n",
            "200\r\n" + std::string(512, 'x') + "\r\n201\r\n" + std::string(513, 'x')),
       413, ""},
      {"a huge chunk size", Post("Transfer-Encoding: chunked\r\n", "ffffffffffffffff\r\n" + std::string(1100, 'x')),
       413, ""},
      {"a malformed chunk", Post("Transfer-Encoding: chunked\r\n", "2\r\nhello\r\n0\r\n\r\n"), 400, ""},
      {"too many header lines", Post(manyHeaders, ""), 431, ""},
      {"a head over the limit", Post("X-Big: " + std::string(2100, 'h') + "\r\n", ""), 431, ""},
      {"no version", "GET /echo\r\n\r\n", 400, ""},
      {"a bad escape", "GET /a%zz HTTP/1.1\r\n\r\n", 400, ""},
      {"an escaped path", "GET /a%20b?q=1 HTTP/1.1\r\n\r\n", 200, "GET /a b []"},
      {"one range", "GET /bytes HTTP/1.1\r\nRange: bytes=2-4\r\n\r\n", 206, "234"},
      {"a suffix range", "GET /bytes HTTP/1.1\r\nRange: bytes=-3\r\n\r\n", 206, "789"},
      {"a range past the end", "GET /bytes HTTP/1.1\r\nRange: bytes=10-\r\n\r\n", 416, ""},
      {"many ranges get the whole once", "GET /bytes HTTP/1.1\r\nRange: bytes=0-9,0-9,0-9\r\n\r\n", 200, "0123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string answer = Exchange(c.request);
    EXPECT_EQ(StatusOf(answer), c.status) << answer;
    if (!c.body.empty()) {
      EXPECT_EQ(BodyOf(answer), c.body);
    }
  }
}

TEST_F(HttpFrontTest, KeptAliveConnectionsAnswerInOrderUpToTheirLimit) {
  RawHttpClient client(front_.port());
  // Three requests in one write: each is answered, in order, and the last one closes.
  client.Send(Post("Content-Length: 1\r\n", "a") + Post("Content-Length: 1\r\n", "b") + "GET /c HTTP/1.1\r\n\r\n");
  EXPECT_EQ(BodyOf(client.ReadAnswer()), "POST /echo [a]");
  EXPECT_EQ(BodyOf(client.ReadAnswer()), "POST /echo [b]");
  std::string last = client.ReadAnswer();
  EXPECT_EQ(BodyOf(last), "GET /c []");
  EXPECT_NE(last.find("Connection: close"), std::string::npos);
  EXPECT_TRUE(client.ClosedWithin(5s));
}

TEST_F(HttpFrontTest, IdleAndSlowConnectionsAreClosedAtTheirDeadlines) {
  RawHttpClient idle(front_.port());
  RawHttpClient slowHead(front_.port());
  RawHttpClient slowBody(front_.port());
  slowHead.Send("GET /echo HTTP/1.1\r\nHost: t\r\n");
  slowBody.Send(Post("Content-Length: 10\r\n", "12345"));
  // The deadlines of 300, 400 and 400 ms run side by side, so the three waits fit in 1.5 s
  // although they are made one after another.
  auto start = std::chrono::steady_clock::now();
  // No byte was sent, so there is no request to answer and only a close is expected; the two begun
  // requests get 408.
  EXPECT_TRUE(idle.ClosedWithin(2s));
  EXPECT_EQ(StatusOf(slowHead.ReadAnswer(2s)), 408);
  EXPECT_EQ(StatusOf(slowBody.ReadAnswer(2s)), 408);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
}

TEST_F(CrowdedFrontTest, WhenEveryPlaceIsTakenTheLongestIdleConnectionMakesRoom) {
  std::vector<std::unique_ptr<RawHttpClient>> idle;
  // Forty connections for 20 places: the later ones get in only if earlier ones are closed.
  for (int i = 0; i < 40; ++i) idle.push_back(std::make_unique<RawHttpClient>(front_.port()));
  EXPECT_EQ(BodyOf(Exchange("GET /late HTTP/1.1\r\n\r\n")), "GET /late []");
  // The first one opened has been idle longest, so it must be among those closed.
  EXPECT_TRUE(idle.front()->ClosedWithin(5s));
}

TEST_F(BoundedFrontTest, OneAddressHoldsItsShareOfConnectionsAndAllBodiesTogetherTheirShareOfMemory) {
  RawHttpClient first(front_.port());
  RawHttpClient second(front_.port());
  // The continue answer says the head was read and its body's bytes are held.
  ASSERT_TRUE(first.Send(Post("Content-Length: 1000\r\nExpect: 100-continue\r\n", std::string(10, 'a'))));
  EXPECT_EQ(StatusOf(first.ReadAnswer(2s)), 100);
  RawHttpClient third(front_.port());
  EXPECT_TRUE(third.ClosedWithin(5s)) << "a third connection from the same address";

  // The first body holds 1,000 of the 1,500 bytes: another of 1,000 must wait for it.
  ASSERT_TRUE(second.Send(Post("Content-Length: 1000\r\n", std::string(1000, 'b'))));
  // 1,000 held + 1,000 announced = 2,000, above 1,500, so 503 comes while the first body is still
  // incomplete.
  EXPECT_EQ(StatusOf(second.ReadAnswer(2s)), 503);
  ASSERT_TRUE(first.Send(std::string(990, 'a')));
  EXPECT_EQ(BodyOf(first.ReadAnswer(2s)), "POST /echo [" + std::string(10, 'a') + std::string(990, 'a') + "]");
  ASSERT_TRUE(first.Send(Post("Content-Length: 1000\r\n", std::string(1000, 'c'))));
  EXPECT_EQ(StatusOf(first.ReadAnswer(2s)), 200) << "the bytes held by the answered body were given back";
}

/// Holds the requests that reach it until it is opened.
struct Gate {
  void Pass() {
    std::unique_lock lock(mutex);
    // Counts arrivals and is never lowered, so Reached also counts requests that have already
    // passed.
    ++waiting;
    changed.notify_all();
    changed.wait_for(lock, 5s, [this] { return open; });
  }
  bool Reached(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 2s, [&] { return waiting >= count; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    // Set under the mutex, so a waiter cannot find `open` false and then sleep through the
    // notification.
    open = true;
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  int waiting = 0;
  bool open = false;
};

TEST(QuickRequestsTest, AreAnsweredByTheReadingThreadWhileEveryWorkerWaitsAndOthersWaitForAWorker) {
  Gate gate;
  HttpFrontLimits limits = SmallLimits();
  // With a single reading thread, a /held request run on it would leave nothing to read /quick.
  limits.ioThreads = 1;
  HttpFront front(
      "test", limits,
      [&](const ServerRequest& request) {
        if (request.path == "/held") gate.Pass();
        return Echo(request);
      },
      [](int status, const std::string& why) { return ServerResponse{status, "text/plain", why, {}}; },
      [](const ServerRequest& request) { return request.path == "/quick"; });
  std::string error;
  ASSERT_TRUE(front.Bind("127.0.0.1", 0, error)) << error;
  std::thread serving([&] { front.Run(); });

  RawHttpClient held[2] = {RawHttpClient(front.port()), RawHttpClient(front.port())};
  for (RawHttpClient& client : held) client.Send("GET /held HTTP/1.1\r\n\r\n");
  EXPECT_TRUE(gate.Reached(2)) << "both workers hold a request, the reading thread none";
  RawHttpClient quick(front.port());
  quick.Send("GET /quick HTTP/1.1\r\n\r\n");
  EXPECT_EQ(BodyOf(quick.ReadAnswer(2s)), "GET /quick []");
  RawHttpClient other(front.port());
  other.Send("GET /other HTTP/1.1\r\n\r\n");
  // An empty string means no answer came within 300 ms; the request keeps waiting and is answered
  // once the gate opens.
  EXPECT_EQ(other.ReadAnswer(300ms), "") << "answered before a worker was free";

  gate.Open();
  for (RawHttpClient& client : held) EXPECT_EQ(BodyOf(client.ReadAnswer(2s)), "GET /held []");
  EXPECT_EQ(BodyOf(other.ReadAnswer(2s)), "GET /other []");
  front.Stop();
  serving.join();
}

}  // namespace
}  // namespace pel::http_server
