// pelorin-vps with the visual localiser on the sample floor's map under simulated phones: each
// opens a signed session, then sends a frame of the floor every 500 ms (the library's pace),
// waiting for each answer up to 2 s (its answer time-out). The frames are the renderer's, along
// the held-out walks. One phone alone, then 64 at once, twice over: latency p50/p99, errors,
// frames positioned, and the process's resident memory after each round (it must not grow with
// the frames served). Each round a benchmark run once; how the p99 at many phones compares with
// one phone's follows the table.
// Usage: vps_visual_bench [benchmark flags] [--seconds S] [--phones N]   (defaults 10 and 64;
// loopback only)
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/HeldOutFrames.h"
#include "bench/LoadBench.h"
#include "engine/core/Debug.h"
#include "engine/json/JsonValue.h"
#include "positioning/client/RequestSignature.h"
#include "servers/positioning/VpsServer.h"
#include "vpas.pb.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using pel::vps_server::VpsOptions;

constexpr auto kFrameInterval = 500ms;
constexpr int kAnswerTimeoutSeconds = 2;
constexpr int kMapId = pel::bench::kSampleMapId;
using pel::bench::FrameBody;
using pel::bench::Percentile;
using pel::bench::SentFrame;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string SessionBody() {
  const int64_t ms = NowMs();
  const std::string sign =
      pel::RequestSign({{"app_id", int64_t{0}}, {"map_id", int64_t{kMapId}}, {"timestamp", ms}}, VpsOptions().salt);
  return R"({"app_id":0,"map_id":)" + std::to_string(kMapId) + R"(,"timestamp":)" + std::to_string(ms) +
         R"(,"sign":")" + sign + "\"}";
}

struct Load {
  std::vector<double> latenciesMs;
  int errors = 0;
  int positioned = 0;
};

/// One phone: a session, then a frame every 500 ms until `end`, walking its share of the frames.
void Phone(int index, const std::string& url, const std::vector<SentFrame>& frames, Clock::time_point end, Load& load,
           std::mutex& mutex) {
  httplib::Client client(url);
  client.set_read_timeout(kAnswerTimeoutSeconds, 0);
  client.set_keep_alive(true);
  auto opened = client.Post("/ar-vps-ui/createsession", SessionBody(), "application/json");
  const std::optional<pel::JsonValue> body = opened ? pel::JsonValue::Parse(opened->body) : std::nullopt;
  const pel::JsonValue* id = body ? body->At("data.session_id") : nullptr;
  Load mine;
  if (!id) ++mine.errors;
  // Phones start spread over one interval, as travellers do, each on its own stretch of a walk.
  Clock::time_point next = Clock::now() + std::chrono::milliseconds(index * 7919 % 500);
  size_t at = static_cast<size_t>(index) * 5 % frames.size();
  for (int frameId = 1; id && next < end; ++frameId, at = (at + 1) % frames.size()) {
    const std::string request = FrameBody(id->asString(), frames[at], frameId);
    std::this_thread::sleep_until(next);
    const Clock::time_point sent = Clock::now();
    auto answer = client.Post("/ar-vps-ui/trackframe", request, "application/protobuf");
    const Clock::time_point back = Clock::now();
    pelorin::vpas::Answer parsed;
    if (!answer || answer->status != 200 || !parsed.ParseFromString(answer->body) || parsed.results_size() != 1) {
      ++mine.errors;
    } else {
      mine.latenciesMs.push_back(std::chrono::duration<double, std::milli>(back - sent).count());
      mine.positioned += parsed.results(0).status() == 1;
    }
    next = std::max(next + kFrameInterval, back);
  }
  std::lock_guard lock(mutex);
  load.latenciesMs.insert(load.latenciesMs.end(), mine.latenciesMs.begin(), mine.latenciesMs.end());
  load.errors += mine.errors;
  load.positioned += mine.positioned;
}

Load RunPhones(const std::string& url, const std::vector<SentFrame>& frames, int phones, double seconds) {
  Load load;
  std::mutex mutex;
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  for (int i = 0; i < phones; ++i) threads.emplace_back(Phone, i, url, std::cref(frames), end, std::ref(load), std::ref(mutex));
  for (std::thread& t : threads) t.join();
  return load;
}

/// The process's resident memory, MB.
double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::atof(line.c_str() + 6) / 1024;
  }
  return 0;
}

/// The one-phone round's figures the many-phone rounds are compared with, the last many-phone
/// round's p99, and which rounds ran.
struct Rounds {
  double aloneP50 = 0;
  double aloneP99 = 0;
  double manyP99 = 0;
  bool alone = false;
  bool many = false;
};

/// Runs `phones` for `seconds` and sets the round's counters; its p50 and p99.
std::pair<double, double> Round(benchmark::State& state, const std::string& url, const std::vector<SentFrame>& frames,
                                int phones, double seconds) {
  const Load load = RunPhones(url, frames, phones, seconds);
  const size_t answered = load.latenciesMs.size();
  const double p50 = Percentile(load.latenciesMs, 0.5);
  const double p99 = Percentile(load.latenciesMs, 0.99);
  state.counters["answered"] = static_cast<double>(answered);
  state.counters["p50_ms"] = p50;
  state.counters["p99_ms"] = p99;
  state.counters["errors"] = load.errors;
  state.counters["positioned_pct"] = answered ? 100.0 * load.positioned / static_cast<double>(answered) : 0.0;
  state.counters["resident_mb"] = ResidentMegabytes();
  return {p50, p99};
}

void Alone(benchmark::State& state, const std::string& url, const std::vector<SentFrame>& frames, double seconds,
           Rounds& rounds) {
  std::tie(rounds.aloneP50, rounds.aloneP99) = Round(state, url, frames, 1, seconds);
  rounds.alone = true;
  state.SetLabel("times_alone is over this p99");
}

void Many(benchmark::State& state, const std::string& url, const std::vector<SentFrame>& frames, int phones,
          double seconds, Rounds& rounds) {
  rounds.manyP99 = Round(state, url, frames, phones, seconds).second;
  rounds.many = true;
  if (rounds.alone) state.counters["times_alone"] = rounds.aloneP99 > 0 ? rounds.manyP99 / rounds.aloneP99 : 0.0;
  state.SetLabel("goal times_alone <= 3");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  double seconds = 10;
  int phones = 64;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--seconds") seconds = std::max(1.0, std::atof(argv[i + 1]));
    if (option == "--phones") phones = std::max(1, std::atoi(argv[i + 1]));
  }
  pel::Debug::SetEnabled(false);
  std::string error;
  const std::vector<SentFrame> frames = pel::bench::RenderHeldOutFrames(PELORIN_CONTENT_DIR, PELORIN_SOURCE_DIR, error);
  if (frames.empty()) {
    std::fprintf(stderr, "vps_visual_bench: %s\n", error.c_str());
    return 1;
  }
  VpsOptions options;
  options.port = options.mapIdPort = options.logPort = 0;
  options.localiserKind = pel::vps_server::LocaliserKind::Visual;
  options.mapsFolder = PELORIN_MAPS_DIR;
  pel::vps_server::VpsServer server(options);
  if (!server.Start(error)) {
    std::fprintf(stderr, "vps_visual_bench: %s\n", error.c_str());
    return 1;
  }
  std::thread serving([&] { server.Run(); });
  std::printf("vps_visual_bench: %zu frames of the held-out walks, %u processors, %.0f s a round, resident %.0f MB\n",
              frames.size(), std::thread::hardware_concurrency(), seconds, ResidentMegabytes());
  std::fflush(stdout);

  const std::string url = server.positioningUrl();
  const std::string length = "/seconds:" + std::to_string(static_cast<int>(seconds));
  Rounds rounds;
  using pel::bench::RegisterLoad;
  RegisterLoad("OnePhone" + length, [&](benchmark::State& state) { Alone(state, url, frames, seconds, rounds); });
  for (const char* round : {"first", "second"}) {
    RegisterLoad("ManyPhones/phones:" + std::to_string(phones) + length + "/round:" + round,
                 [&](benchmark::State& state) { Many(state, url, frames, phones, seconds, rounds); });
  }
  pel::bench::RunLoads();
  // Rounds left out by --benchmark_filter leave nothing to compare.
  if (rounds.alone && rounds.many) {
    // Two frames a second each, at one phone's median cost: the processors the load keeps busy.
    std::printf("p99 at %d phones / one phone: %.2fx (goal <= 3x); the load needs %.1f processors at the median query\n",
                phones, rounds.aloneP99 > 0 ? rounds.manyP99 / rounds.aloneP99 : 0.0, phones * 2 * rounds.aloneP50 / 1000);
  }
  server.Stop();
  serving.join();
  return 0;
}
