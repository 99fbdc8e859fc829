/*
 * Opens 350 connections to a running backend, 300 of them silent and 50 sending one request a byte
 * at a time from a second thread, while the test thread makes ten ordinary calls. Each of those
 * calls must return 200 in under a second.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "tests/servers/backend/BackendFixture.h"
#include "tests/support/RawHttp.h"

namespace pel::backend_server::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class BackendSlowClientTest : public BackendTest {};

TEST_F(BackendSlowClientTest, FiftySlowAndManyIdleConnectionsLeaveOthersAnsweredWithinASecond) {
  RunningBackend& backend = Start();
  std::vector<std::unique_ptr<pel::test::RawHttpClient>> idle, slow;
  for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<pel::test::RawHttpClient>(backend.server().port()));
  for (int i = 0; i < 50; ++i) slow.push_back(std::make_unique<pel::test::RawHttpClient>(backend.server().port()));
  // Each slow client sends its head a byte at a time, every 200 ms.
  std::atomic<bool> done{false};
  std::thread dripping([&] {
    // These 67 bytes take about 13.4 s at 200 ms each, so the slow requests are still incomplete
    // while ten prompt calls run.
    const std::string head = "POST /ar/queryCouponInfo HTTP/1.1\r\nHost: t\r\nContent-Length: 2\r\n\r\n{}";
    for (size_t at = 0; !done && at < head.size(); ++at) {
      for (auto& client : slow) client->Send(head.substr(at, 1));
      std::this_thread::sleep_for(200ms);
    }
  });
  for (int i = 0; i < 10; ++i) {
    auto start = Clock::now();
    HttpAnswer answer = backend.Call("/ar/queryCouponInfo", "u", R"({"couponId":11})");
    EXPECT_EQ(answer.status, 200);
    EXPECT_LT(Clock::now() - start, 1s) << "call " << i;
    std::this_thread::sleep_for(200ms);
  }
  // Ends the drip at its next byte; without this the join would wait until the whole request had
  // been sent.
  done = true;
  dripping.join();
}

}  // namespace
}  // namespace pel::backend_server::test
