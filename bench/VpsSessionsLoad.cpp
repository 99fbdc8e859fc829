// pelorin-vps run as its own program under the load of a busy terminal, over loopback and bounded
// in time: a session's frame latency alone, then 256 sessions each sending a frame every 500 ms
// beside 50 clients that send their heads a byte at a time and 300 idle connections, then 4,000
// connections holding half a head while a normal client is timed. Reports errors, latencies and
// the server's peak memory. Each phase a benchmark run once; the program fails when a call failed.
// Usage: vps_sessions_load [benchmark flags] [SECONDS]   (the 256-session phase; default 60)
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/LoadBench.h"
#include "bench/LoopbackClients.h"
#include "engine/json/JsonValue.h"
#include "positioning/client/RequestSignature.h"
#include "servers/positioning/VpsOptions.h"
#include "vpas.pb.h"

namespace {

using pel::bench::Clock;
using pel::bench::LoopbackConnection;
using pel::bench::Ms;
using pel::bench::Percentile;
using pel::bench::SayAfterTable;
using namespace std::chrono_literals;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

/// A port nothing listens on now.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  ::close(fd);
  return ntohs(a.sin_port);
}

/// pelorin-vps as a child process; stopped with SIGTERM when this ends.
class VpsProcess {
 public:
  explicit VpsProcess(int port) {
    const std::vector<std::string> args = {PELORIN_VPS_BIN, "--port", std::to_string(port),
                                           "--map-id-port", std::to_string(FreePort()), "--log-port",
                                           std::to_string(FreePort()), "--max-sessions", "1000",
                                           "--log-db", "/tmp/vps-load-" + std::to_string(::getpid()) + ".sqlite"};
    pid_ = ::fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      ::execv(argv[0], argv.data());
      std::_Exit(127);
    }
  }
  ~VpsProcess() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    std::remove(("/tmp/vps-load-" + std::to_string(::getpid()) + ".sqlite").c_str());
  }
  /// The highest resident memory so far, in MiB (VmHWM).
  double PeakMiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
};

std::string CreateSessionBody(const std::string& salt) {
  const int64_t ms = NowMs();
  const std::string sign =
      pel::RequestSign({{"app_id", int64_t{0}}, {"map_id", int64_t{120}}, {"timestamp", ms}}, salt);
  return R"({"app_id":0,"map_id":120,"timestamp":)" + std::to_string(ms) + R"(,"sign":")" + sign + "\"}";
}

/// A session id, or empty.
std::string OpenSession(int port, const std::string& salt) {
  LoopbackConnection connection(port);
  std::string answer;
  int status = 0;
  if (!connection.Call("/ar-vps-ui/createsession", CreateSessionBody(salt), status, answer) || status != 200) return {};
  std::optional<pel::JsonValue> parsed = pel::JsonValue::Parse(answer);
  const pel::JsonValue* id = parsed ? parsed->At("data.session_id") : nullptr;
  return id ? id->asString() : std::string();
}

/// A frame with a 60 KB picture, the size of a compressed camera frame.
std::string FrameBody(const std::string& session, int frameId) {
  pelorin::vpas::FrameRequest request;
  request.set_session_id(session);
  request.set_frame_id(frameId);
  for (double v : {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}) request.mutable_tracking_pose()->add_values(v);
  std::string picture(60 << 10, '\0');
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 131 % 251);
  request.set_jpeg(picture);
  return request.SerializeAsString();
}

std::vector<double> OneSession(int port, const std::string& salt, int frames) {
  const std::string session = OpenSession(port, salt);
  LoopbackConnection connection(port);
  std::vector<double> ms;
  for (int i = 0; i < frames; ++i) {
    const auto start = Clock::now();
    if (connection.Post("/ar-vps-ui/trackframe", FrameBody(session, i), false)) ms.push_back(Ms(Clock::now() - start));
  }
  return ms;
}

struct Load {
  std::vector<double> ms;
  int frames = 0;
  int failed = 0;
};

Load ManySessions(int port, const std::string& salt, int sessions, double seconds) {
  Load load;
  std::mutex mutex;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int s = 0; s < sessions; ++s) {
    threads.emplace_back([&, s] {
      const std::string session = OpenSession(port, salt);
      auto connection = std::make_unique<LoopbackConnection>(port);
      // Spread over the first period, as phones that started at different moments.
      auto next = Clock::now() + std::chrono::milliseconds(s * 500 / sessions);
      for (int frame = 0; !stop; ++frame) {
        std::this_thread::sleep_until(next);
        next += 500ms;
        const auto start = Clock::now();
        bool ok = !session.empty() && connection->Post("/ar-vps-ui/trackframe", FrameBody(session, frame), false);
        const double ms = Ms(Clock::now() - start);
        if (!ok) connection = std::make_unique<LoopbackConnection>(port);
        std::lock_guard lock(mutex);
        ++load.frames;
        if (ok) {
          load.ms.push_back(ms);
        } else {
          ++load.failed;
        }
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  return load;
}

/// A connection that sends a head and then nothing, or a byte of it every `drip`.
class SlowClient {
 public:
  explicit SlowClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) Close();
  }
  ~SlowClient() { Close(); }
  bool Send(const std::string& bytes) { return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0; }
  bool open() const { return fd_ >= 0; }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_;
};

void RaiseFileLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

/// What one phase found that a later one compares with, and whether any call failed.
struct Phases {
  double aloneP99 = 0;
  int failed = 0;
};

void Alone(benchmark::State& state, int port, const std::string& salt, Phases& phases) {
  const std::vector<double> alone = OneSession(port, salt, 200);
  phases.aloneP99 = Percentile(alone, 0.99);
  state.counters["frames"] = static_cast<double>(alone.size());
  state.counters["p50_ms"] = Percentile(alone, 0.5);
  state.counters["p99_ms"] = phases.aloneP99;
  SayAfterTable("one session: %zu frames, median %.2f ms, p99 %.2f ms", alone.size(), Percentile(alone, 0.5),
                phases.aloneP99);
}

void BesideSlowAndIdle(benchmark::State& state, int port, const std::string& salt, double seconds, Phases& phases) {
  std::vector<std::unique_ptr<SlowClient>> idle, slow;
  for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<SlowClient>(port));
  std::atomic<bool> dripping{true};
  std::thread drip([&] {
    const std::string head = "POST /ar-vps-ui/createsession HTTP/1.1\r\nHost: t\r\nContent-Length: 2\r\n\r\n{}";
    for (size_t at = 0; dripping; at = (at + 1) % head.size()) {
      if (at == 0) {
        slow.clear();
        for (int i = 0; i < 50; ++i) slow.push_back(std::make_unique<SlowClient>(port));
      }
      for (auto& client : slow) client->Send(head.substr(at, 1));
      std::this_thread::sleep_for(200ms);
    }
  });
  const Load load = ManySessions(port, salt, 256, seconds);
  dripping = false;
  drip.join();
  phases.failed += load.failed;
  const double loadP99 = Percentile(load.ms, 0.99);
  state.counters["frames"] = load.frames;
  state.counters["failed"] = load.failed;
  state.counters["p50_ms"] = Percentile(load.ms, 0.5);
  state.counters["p99_ms"] = loadP99;
  state.counters["times_alone"] = loadP99 / phases.aloneP99;
  state.SetLabel("goal times_alone <= 3");
  SayAfterTable(
      "256 sessions, a frame each every 500 ms for %.0f s, beside 50 slow and 300 idle connections: %d frames, %d "
      "failed; median %.2f ms, p99 %.2f ms, %.1f x alone (goal <= 3)",
      seconds, load.frames, load.failed, Percentile(load.ms, 0.5), loadP99, loadP99 / phases.aloneP99);
}

void BesideHalfHeads(benchmark::State& state, int port, const std::string& salt, const VpsProcess& vps,
                     Phases& phases) {
  std::vector<std::unique_ptr<SlowClient>> heads;
  int opened = 0;
  for (int i = 0; i < 4000; ++i) {
    heads.push_back(std::make_unique<SlowClient>(port));
    opened += heads.back()->Send("POST /ar-vps-ui/createsession HTTP/1.1\r\nHost: t\r\n") ? 1 : 0;
  }
  std::this_thread::sleep_for(500ms);
  double worst = 0;
  int normalFailed = 0;
  for (int i = 0; i < 10; ++i) {
    const auto start = Clock::now();
    if (OpenSession(port, salt).empty()) ++normalFailed;
    worst = std::max(worst, Ms(Clock::now() - start));
    std::this_thread::sleep_for(100ms);
  }
  phases.failed += normalFailed;
  state.counters["opened"] = opened;
  state.counters["slowest_ms"] = worst;
  state.counters["failed"] = normalFailed;
  state.counters["server_peak_mib"] = vps.PeakMiB();
  state.SetLabel("goal slowest < 1000 ms");
  SayAfterTable("4,000 connections holding half a head (%d opened): a normal client's slowest of 10 calls %.1f ms "
                "(goal < 1000), %d failed",
                opened, worst, normalFailed);
  SayAfterTable("server peak memory: %.0f MiB", vps.PeakMiB());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  RaiseFileLimit();
  const std::string salt = pel::vps_server::VpsOptions().salt;
  const int port = FreePort();
  VpsProcess vps(port);
  for (int i = 0; i < 100 && OpenSession(port, salt).empty(); ++i) std::this_thread::sleep_for(50ms);

  Phases phases;
  using pel::bench::RegisterLoad;
  RegisterLoad("OneSession/frames:200", [&](benchmark::State& state) { Alone(state, port, salt, phases); });
  RegisterLoad("SessionsBesideSlowAndIdle/sessions:256/seconds:" + std::to_string(static_cast<int>(seconds)),
               [&](benchmark::State& state) { BesideSlowAndIdle(state, port, salt, seconds, phases); });
  RegisterLoad("NormalClientBesideHalfHeads/connections:4000",
               [&](benchmark::State& state) { BesideHalfHeads(state, port, salt, vps, phases); });
  pel::bench::RunLoads();
  return phases.failed == 0 ? 0 : 1;
}
