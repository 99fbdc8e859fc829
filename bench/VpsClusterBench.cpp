// pelorin-vps as a cluster (scripts/vps-cluster: Redis, replicas, HAProxy) under simulated
// phones: each opens a signed session through the front, then sends a frame every 500 ms (the
// library's pace), waiting for each answer up to 2 s (its answer time-out). For 1, 2 and 4
// replicas, each pinned to a processor of its own where the machine has them, and 64 to 256
// phones: answered frames per second, p50/p99 latency, errors and frames positioned. Every frame
// costs --work-ms of processor time (the test localiser's stand-in for a visual query), or with
// --visual is a query of the visual localiser: a rendered frame of a held-out walk against the
// sample floor's map. Each row a benchmark run once; the throughput's growth with the replicas
// and the processor time a frame takes follow the table.
// Usage: vps_cluster_bench [benchmark flags] [--seconds S] [--work-ms W | --visual]   (defaults 8
// and 20; bounded, loopback only)
#include <httplib.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/HeldOutFrames.h"
#include "bench/LoadBench.h"
#include "engine/json/JsonValue.h"
#include "positioning/client/RequestSignature.h"
#include "servers/positioning/VpsOptions.h"
#include "vpas.pb.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kReplicaCounts[] = {1, 2, 4};
constexpr int kPhoneCounts[] = {64, 256};
constexpr auto kFrameInterval = 500ms;
constexpr int kAnswerTimeoutSeconds = 2;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

/// The processors this program may run on.
std::vector<int> OwnProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  }
  return cpus;
}

/// scripts/vps-cluster run until Stop; `front` is empty when it did not come up.
class Cluster {
 public:
  Cluster(int replicas, const std::vector<std::string>& replicaOptions, const std::vector<int>& pinned) {
    const std::string base = std::to_string(20000 + static_cast<int>(getpid() % 20000));
    std::vector<std::string> args = {PELORIN_SOURCE_DIR "/scripts/vps-cluster", std::to_string(replicas), "--port-base",
                                     base, "--build", PELORIN_BUILD_DIR, "--seconds", "600"};
    if (!pinned.empty()) {
      std::string list;
      for (int cpu : pinned) list += (list.empty() ? "" : ",") + std::to_string(cpu);
      args.insert(args.end(), {"--pin", list});
    }
    args.push_back("--");
    args.insert(args.end(), replicaOptions.begin(), replicaOptions.end());
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[1024];
    while (lines && std::fgets(line, sizeof line, lines)) {
      if (std::string(line).find("Ctrl-C") != std::string::npos) {
        front_ = "http://127.0.0.1:" + base;
        break;
      }
    }
    output_ = lines;
  }
  ~Cluster() {
    if (pid_ > 0) {
      kill(pid_, SIGINT);
      waitpid(pid_, nullptr, 0);
    }
    if (output_) std::fclose(output_);
  }
  const std::string& front() const { return front_; }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
  std::string front_;
};

struct Load {
  std::vector<double> latenciesMs;
  int errors = 0;
  int positioned = 0;
  double seconds = 0;
};

/// What the phones send: the map they open sessions on and their frames, taken in turn.
struct Frames {
  int mapId = 120;
  std::vector<pel::bench::SentFrame> frames;
};

std::string SessionBody(int mapId) {
  const int64_t ms = NowMs();
  const std::string sign = pel::RequestSign({{"app_id", int64_t{0}}, {"map_id", int64_t{mapId}}, {"timestamp", ms}},
                                            pel::vps_server::VpsOptions().salt);
  return R"({"app_id":0,"map_id":)" + std::to_string(mapId) + R"(,"timestamp":)" + std::to_string(ms) + R"(,"sign":")" +
         sign + "\"}";
}

/// The test localiser's frame: a pose and a 20 KB picture it does not look at.
Frames WorkFrames() {
  Frames frames;
  frames.frames.push_back({std::string(20 << 10, 'j'), {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}});
  return frames;
}

/// One phone: a session, then a frame every 500 ms until `end`; what it measured after `from`.
void Phone(int index, const std::string& front, const Frames& sent, Clock::time_point from, Clock::time_point end,
           Load& load, std::mutex& mutex) {
  httplib::Client client(front);
  client.set_read_timeout(kAnswerTimeoutSeconds, 0);
  client.set_keep_alive(true);
  std::string session;
  while (session.empty() && Clock::now() < from) {
    auto answer = client.Post("/ar-vps-ui/createsession", SessionBody(sent.mapId), "application/json");
    const std::optional<pel::JsonValue> body = answer ? pel::JsonValue::Parse(answer->body) : std::nullopt;
    const pel::JsonValue* id = body ? body->At("data.session_id") : nullptr;
    if (id) session = id->asString();
  }
  std::vector<double> mine;
  int errors = 0, positioned = 0;
  // Phones start spread over one interval, as travellers do, each on its own stretch of a walk.
  Clock::time_point next = Clock::now() + std::chrono::milliseconds(index * 7919 % 500);
  size_t at = static_cast<size_t>(index) * 5 % sent.frames.size();
  for (int frameId = 1; next < end; ++frameId, at = (at + 1) % sent.frames.size()) {
    const std::string frame = pel::bench::FrameBody(session, sent.frames[at], frameId);
    std::this_thread::sleep_until(next);
    const Clock::time_point posted = Clock::now();
    auto answer = client.Post("/ar-vps-ui/trackframe", frame, "application/protobuf");
    const Clock::time_point back = Clock::now();
    if (posted >= from) {
      pelorin::vpas::Answer parsed;
      if (answer && answer->status == 200 && parsed.ParseFromString(answer->body) && parsed.results_size() == 1) {
        mine.push_back(std::chrono::duration<double, std::milli>(back - posted).count());
        positioned += parsed.results(0).status() == 1;
      } else {
        ++errors;
      }
    }
    next = std::max(next + kFrameInterval, back);
  }
  std::lock_guard lock(mutex);
  load.latenciesMs.insert(load.latenciesMs.end(), mine.begin(), mine.end());
  load.errors += errors;
  load.positioned += positioned;
}

Load RunPhones(const std::string& front, const Frames& sent, int phones, double seconds) {
  Load load;
  std::mutex mutex;
  const Clock::time_point from = Clock::now() + 2s;  // sessions opened, connections made
  const Clock::time_point end = from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  for (int i = 0; i < phones; ++i) threads.emplace_back(Phone, i, front, std::cref(sent), from, end, std::ref(load), std::ref(mutex));
  for (std::thread& t : threads) t.join();
  load.seconds = seconds;
  return load;
}

/// The machine's load average over the last minute, as /proc/loadavg gives it.
double LoadAverage() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

/// The cluster of the replicas the running row asks for, started when a row asks for another
/// count (the one before stopped first: they share the ports); the best rate each count gave.
class Clusters {
 public:
  Clusters(std::vector<std::string> replicaOptions, std::vector<int> cpus)
      : replicaOptions_(std::move(replicaOptions)), cpus_(std::move(cpus)) {}

  /// The front of a cluster of `replicas`, empty when it did not start.
  const std::string& Front(int replicas) {
    if (replicas != replicas_) {
      cluster_.reset();
      replicas_ = replicas;
      cluster_.emplace(replicas, replicaOptions_, Pinned(replicas));
    }
    return cluster_->front();
  }
  void Stop() {
    cluster_.reset();
    replicas_ = 0;
  }
  /// Processor 0 is left to the phones, HAProxy and Redis; the replicas get one each after it.
  bool OwnCores(int replicas) const { return static_cast<int>(cpus_.size()) >= replicas + 1; }
  double best[5] = {};
  bool measured[5] = {};

 private:
  std::vector<int> Pinned(int replicas) const {
    if (!OwnCores(replicas)) return {};
    return {cpus_.begin() + 1, cpus_.begin() + 1 + replicas};
  }
  std::vector<std::string> replicaOptions_;
  std::vector<int> cpus_;
  int replicas_ = 0;
  std::optional<Cluster> cluster_;
};

/// One row: `phones` phones against a cluster of `replicas`.
void Row(benchmark::State& state, Clusters& clusters, const Frames& sent, int replicas, int phones, double seconds,
         bool& failed) {
  const std::string& front = clusters.Front(replicas);
  if (front.empty()) {
    failed = true;
    return state.SkipWithError(("the cluster of " + std::to_string(replicas) + " did not start").c_str());
  }
  const Load load = RunPhones(front, sent, phones, seconds);
  const size_t answered = load.latenciesMs.size();
  const double rate = static_cast<double>(answered) / load.seconds;
  clusters.best[replicas] = std::max(clusters.best[replicas], rate);
  clusters.measured[replicas] = true;
  state.counters["frames_per_s"] = rate;
  state.counters["p50_ms"] = pel::bench::Percentile(load.latenciesMs, 0.5);
  state.counters["p99_ms"] = pel::bench::Percentile(load.latenciesMs, 0.99);
  state.counters["errors"] = load.errors;
  state.counters["positioned_pct"] = answered ? 100.0 * load.positioned / static_cast<double>(answered) : 0.0;
  state.SetLabel(clusters.OwnCores(replicas) ? "a processor each" : "sharing the processors");
}

void PrintSummary(const double best[], const bool measured[], size_t processors) {
  // Rows left out by --benchmark_filter leave their replica counts unmeasured.
  if (measured[1] && measured[2]) {
    const double ratio = best[1] > 0 ? best[2] / best[1] : 0;
    std::printf("throughput 2 replicas / 1: %.2fx (goal >= 1.7x given a processor each); load average now %.1f\n", ratio,
                LoadAverage());
  } else {
    std::printf("load average now %.1f\n", LoadAverage());
  }
  // One replica on one processor is saturated by 64 phones (128 frames/s) at any cost above
  // 8 ms, so its rate gives the processor time a frame takes, all of a replica's work included.
  if (best[1] > 0) {
    const double costMs = 1000.0 / best[1];
    std::printf("processor time a frame at 1 replica: %.1f ms, so 1,000 travellers (2,000 frames/s) need %.0f processors\n",
                costMs, 2000.0 * costMs / 1000.0);
  }
  if (processors < 3) {
    std::printf("this machine gives %zu processors, so two replicas and the phones share them and at most %zu x 1000 / "
                "(that cost) frames/s fit\n",
                processors, processors);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  double seconds = 8;
  int workMs = 20;
  bool visual = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--visual") visual = true;
    if (i + 1 == argc) break;
    if (option == "--seconds") seconds = std::max(1.0, std::atof(argv[i + 1]));
    if (option == "--work-ms") workMs = std::max(0, std::atoi(argv[i + 1]));
  }
  Frames sent = WorkFrames();
  std::vector<std::string> replicaOptions = {"--work-ms", std::to_string(workMs)};
  if (visual) {
    std::string error;
    sent = {pel::bench::kSampleMapId, pel::bench::RenderHeldOutFrames(PELORIN_CONTENT_DIR, PELORIN_SOURCE_DIR, error)};
    if (sent.frames.empty()) {
      std::fprintf(stderr, "vps_cluster_bench: %s\n", error.c_str());
      return 1;
    }
    replicaOptions = {"--localiser", "visual", "--maps", PELORIN_MAPS_DIR};
  }
  const std::vector<int> cpus = OwnProcessors();
  const std::string work = visual ? std::to_string(sent.frames.size()) + " rendered frames of the held-out walks, each a visual query"
                                  : std::to_string(workMs) + " ms of processor time a frame";
  std::printf("vps_cluster_bench: %zu processors (load average %.1f), %s, %.0f s a run\n", cpus.size(), LoadAverage(),
              work.c_str(), seconds);
  std::fflush(stdout);
  Clusters clusters(replicaOptions, cpus);
  bool failed = false;
  for (int replicas : kReplicaCounts) {
    for (int phones : kPhoneCounts) {
      pel::bench::RegisterLoad(
          "ClusterFrames/replicas:" + std::to_string(replicas) + "/phones:" + std::to_string(phones),
          [&, replicas, phones](benchmark::State& state) { Row(state, clusters, sent, replicas, phones, seconds, failed); });
    }
  }
  pel::bench::RunLoads();
  clusters.Stop();
  PrintSummary(clusters.best, clusters.measured, cpus.size());
  return failed ? 1 : 0;
}
