/*
 * Exercises HttpClient against a real server on the loopback interface. Requests started with Get,
 * Post or Send travel while the world ticks, and their callbacks are expected inside a tick, so
 * the tests start requests, run frames and then look at what the callbacks stored. Under simulated
 * time a single tick is expected to wait for the answers instead. SendBlocking stands apart,
 * returning its answer directly without any frame.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "engine/net/Http.h"
#include "tests/support/Loopback.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

/// A real HTTP server on a free loopback port, serving a few fixed routes.
class LoopbackServer {
 public:
  LoopbackServer() {
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // The answer's own type is fixed as text/plain, so the type the client sent is handed back
      // in a separate header.
      res.set_header("X-Seen-Type", req.get_header_value("Content-Type"));
      res.set_content(req.body, "text/plain");
    });
    server_.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content(R"({"resultCode":"500"})", "application/json");
    });
    // Sends nothing for 3 s, well beyond the 1 s stall time that the last test sets.
    server_.Get("/silent", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3000));
      res.set_content("too late", "text/plain");
    });
    // The 800 ms delay outlasts the 100 ms time-outs used below, yet is short enough for a test to
    // wait out.
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      res.set_content("late", "text/plain");
    });
    // Binding before the thread starts makes the port known here. The wait for is_running then
    // keeps a test from sending before the server listens.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    // Stopping makes listen_after_bind return; without it the join would never end.
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

class HttpTest : public test::WorldTest {
 protected:
  /// Runs frames until `done` or about five seconds have passed.
  void RunUntil(const std::function<bool()>& done) {
    // Running out of turns is not reported, so callers have to assert their condition afterwards.
    for (int i = 0; i < 500 && !done(); ++i) {
      world().Tick(0.01);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  LoopbackServer server_;
};

TEST_F(HttpTest, CompletionsRunOnTheFrameLoopWithStatusBodyAndHeaders) {
  HttpClient& http = HttpClient::Of(world());
  std::vector<HttpResponse> answers;
  http.PostText(server_.Url("/echo"), "{\"a\":1}", "application/json", [&](const HttpResponse& r) { answers.push_back(r); });
  http.PostForm(server_.Url("/echo"), {{"name", "a b&c"}, {"x", "机"}}, [&](const HttpResponse& r) { answers.push_back(r); });
  http.Get(server_.Url("/fail"), [&](const HttpResponse& r) { answers.push_back(r); });
  EXPECT_EQ(http.inFlight(), 3u);
  EXPECT_TRUE(answers.empty()) << "nothing completes outside the frame loop";
  RunUntil([&] { return answers.size() == 3; });
  ASSERT_EQ(answers.size(), 3u);
  // The three requests run side by side and may finish in any order. Sorting by body fixes it:
  // "name=" comes before both JSON texts, and {"a" before {"resultCode".
  std::sort(answers.begin(), answers.end(), [](auto& a, auto& b) { return a.body < b.body; });
  // A space becomes %20 rather than a plus sign, the ampersand inside the value is escaped so that
  // it does not split the field, and the Chinese character becomes its three UTF-8 bytes.
  EXPECT_EQ(answers[0].body, "name=a%20b%26c&x=%E6%9C%BA");
  // Asked for in lower case here and in mixed case below: header names match regardless of case.
  EXPECT_EQ(answers[0].Header("x-seen-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(answers[1].body, "{\"a\":1}");
  EXPECT_EQ(answers[1].status, 200);
  EXPECT_EQ(answers[1].Header("X-Seen-Type"), "application/json");
  EXPECT_EQ(answers[2].status, 500) << "an HTTP error is an answer, not a network failure";
  EXPECT_FALSE(answers[2].networkError);
  EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(HttpTest, NetworkFailuresAreReportedApartFromStatusesAndCancelledOnesStaySilent) {
  HttpClient& http = HttpClient::Of(world());
  std::optional<HttpResponse> refused;
  std::optional<HttpResponse> timedOut;
  bool cancelledRan = false;
  http.Get(test::RefusedBase() + "/x", [&](const HttpResponse& r) { refused = r; });
  HttpRequest slow;
  slow.url = server_.Url("/slow");
  slow.timeoutMs = 100;
  http.Send(slow, [&](const HttpResponse& r) { timedOut = r; });
  int cancelled = http.Get(server_.Url("/slow"), [&](const HttpResponse&) { cancelledRan = true; });
  // Cancelled before any frame has run, so its callback has had no chance to be called.
  http.Cancel(cancelled);
  RunUntil([&] { return refused && timedOut; });
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->networkError);
  EXPECT_EQ(refused->status, 0);
  EXPECT_FALSE(refused->error.empty());
  ASSERT_TRUE(timedOut);
  EXPECT_TRUE(timedOut->networkError);
  // A hundred sleeps of 10 ms last at least 1 s, longer than the route's 800 ms, so an answer that
  // was not cancelled would have shown up.
  for (int i = 0; i < 100; ++i) {
    world().Tick(0.01);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(cancelledRan) << "the slow answer has come by now, but its transfer was cancelled";
}

TEST_F(HttpTest, WithSimulatedTimeAFrameWaitsForEveryAnswerAndTakesThemInStartOrder) {
  HttpClient& http = HttpClient::Of(world());
  std::vector<std::string> answers;
  auto note = [&](const HttpResponse& r) { answers.push_back(r.body); };
  const auto now = std::chrono::steady_clock::now();
  world().time().Simulate(0, now + std::chrono::seconds(30));
  http.Get(server_.Url("/slow"), note);
  http.PostText(server_.Url("/echo"), "quick", "text/plain", note);
  world().Tick(1.0 / 60);
  // The slow answer arrives last but is delivered first, so the order is that of the requests and
  // not of their arrival.
  EXPECT_EQ(answers, (std::vector<std::string>{"late", "quick"})) << "both in the frame that asked, the first asked first";
  EXPECT_GE(std::chrono::steady_clock::now() - now, std::chrono::milliseconds(800));

  answers.clear();
  // The bound of 100 ms passes long before the 800 ms answer, so the tick returns with the request
  // still in flight.
  world().time().Simulate(0, std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
  http.Get(server_.Url("/slow"), note);
  world().Tick(1.0 / 60);
  EXPECT_TRUE(answers.empty()) << "past the wall-clock bound a frame no longer waits";
  EXPECT_EQ(http.inFlight(), 1u);
}

TEST_F(HttpTest, BlockingRequestsHonourTheirTimeOut) {
  HttpRequest echo;
  echo.method = "POST";
  echo.url = server_.Url("/echo");
  echo.body = "ping";
  HttpResponse ok = HttpClient::SendBlocking(echo, 2000);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "ping");
  HttpRequest slow;
  slow.url = server_.Url("/slow");
  auto start = std::chrono::steady_clock::now();
  HttpResponse late = HttpClient::SendBlocking(slow, 100);
  EXPECT_TRUE(late.networkError);
  // The limit lies below the route's 800 ms, so the call passes only if its own time-out ended it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700));
}

TEST_F(HttpTest, ATransferThatMovesNothingEndsAfterItsStallTimeAsANetworkFailure) {
  HttpClient& http = HttpClient::Of(world());
  HttpRequest request;
  request.url = server_.Url("/silent");
  request.stallSeconds = 1;
  std::optional<HttpResponse> answer;
  const auto start = std::chrono::steady_clock::now();
  http.Send(request, [&](const HttpResponse& r) { answer = r; });
  RunUntil([&] { return answer.has_value(); });
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->networkError);
  // 2.5 s lies between the 1 s stall time and the 3 s answer, with slack for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500)) << "not the server's 3 s";
  EXPECT_EQ(http.inFlight(), 0u);
}

}  // namespace
}  // namespace pel
