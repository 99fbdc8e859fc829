// The time-outs of the map-id session, the blocking release and the uploads, against a server
// that takes the request and never answers (as a stopped one does).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "engine/net/Http.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/client/HttpTaskUtility.h"
#include "tests/positioning/client/PositioningFixture.h"

namespace pel::test {
namespace {

using G = GlobalDataBundles;
using Clock = std::chrono::steady_clock;

/// Accepts connections and reads them, answering nothing.
class SilentPeer {
 public:
  // The address is left with port 0, so the kernel picks a free port at bind; getsockname reads it
  // back for url().
  SilentPeer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener_, 8);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Accepted connections stay open, so a client sees neither an answer nor a close and can end
    // only by its own time-out.
    thread_ = std::thread([this] {
      while (!stopping_) {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection >= 0) connections_.push_back(connection);
      }
    });
  }
  ~SilentPeer() {
    // The flag must be set before shutdown and close wake the blocked accept, or the loop would
    // call accept again. connections_ belongs to the thread until join returns, so it is read only
    // after that.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
    for (int c : connections_) ::close(c);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::vector<int> connections_;
  std::thread thread_;
};

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST_F(PositioningTest, TheMapIdSessionAndTheReleaseGiveUpAfterFiveSeconds) {
  SilentPeer silent;
  VpsPeer& collector = StartPeer();
  UsePeer(collector);
  // Set after UsePeer, so that these two addresses hold whatever UsePeer put there.
  G::gVpasCreateSessionUrl = silent.url("/ar-vps-ui/createsession");
  G::gVpasDestroySessionUrl = silent.url("/ar-vps-ui/sessiondestory");

  auto start = Clock::now();
  HttpTaskUtility::Instance()->CreateSessionWithMapId(120, 109, 0);
  // The limit of 9 s lies beyond the 7 s bound below, so a time-out that is merely late shows up
  // as a measured time.
  ASSERT_TRUE(RunUntil([] { return G::gVPASState.Session == TRACKINGSTATUS::NOSESSION; }, 9000));
  EXPECT_GT(SecondsSince(start), 4.5);
  EXPECT_LT(SecondsSince(start), 7.0);

  start = Clock::now();
  // The release blocks the caller, so its time is taken straight after it returns, with no
  // RunUntil.
  HttpTaskUtility::Instance()->DestroySessionForOpenMap();
  EXPECT_GT(SecondsSince(start), 4.5);
  EXPECT_LT(SecondsSince(start), 7.0);
}

TEST_F(PositioningTest, FrameAndLocationUploadsToAServerThatNeverAnswersEndAfterTwoSeconds) {
  SilentPeer silent;
  G::gVpasTrackFrameUrl = silent.url("/ar-vps-ui/trackframe");
  G::gVpasGetLocationUrl = silent.url("/ar-vps-ui/getlocation");
  // Uploads wait for a session. None is opened here, so the flag is set by hand.
  G::gIfCreateSessionSuccess = true;
  const uint8_t bytes[] = {1, 2, 3};
  const auto start = Clock::now();
  HttpTaskUtility::TrackFrameInServer(bytes, 7, 3);
  HttpTaskUtility::GetLocationInServer2(bytes, 3);
  RunFor(100);
  // Both requests must be seen under way first; otherwise the wait for zero could be met before
  // either had started.
  ASSERT_EQ(HttpClient::Of(world()).inFlight(), 2u);
  ASSERT_TRUE(RunUntil([&] { return HttpClient::Of(world()).inFlight() == 0; }, 5000)) << "nothing holds the clock";
  EXPECT_GT(SecondsSince(start), 1.5);
  EXPECT_LT(SecondsSince(start), 3.5);
}

}  // namespace
}  // namespace pel::test
