// Load on the backend stand-in over loopback, bounded in time and run on two cores: round trips
// from the module's own HTTP client (a GET and a POST in turn), the model list at many clients
// opening fresh connections, the scene list at 1 and 16 clients on kept-alive connections (read
// scaling, on every core the machine lends, against a server started there), coupon grants at 1
// and 64 clients (grant scaling), static GETs beside 3,000 idle connections, and the scene list
// in-process; each a benchmark run once, its goal printed beside its figure after the table.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/LoadBench.h"
#include "bench/LoopbackClients.h"
#include "bench/TwoCores.h"
#include "engine/core/Debug.h"
#include "servers/backend/BackendCalls.h"
#include "servers/backend/BackendDatabase.h"
#include "servers/backend/BackendServer.h"

namespace {

using pel::bench::Clock;
using pel::bench::LoopbackConnection;
using pel::bench::Ms;
using pel::bench::SayAfterTable;
using pel::backend_server::BackendServer;

// `request` is pasted in unescaped and must already be JSON text: `{"modelId":1}` comes out as
// `"request":{"modelId":1}}` at the end of the body.
std::string Envelope(const std::string& request) {
  return R"({"header":{"appId":"pelorin","requestId":"rq","token":"t","uid":"1000001"},"request":)" + request + "}";
}

const std::string kModelList = Envelope(R"({"airportCode":"SHA","floor":"F2"})");
const std::string kSceneList = Envelope(R"({"modelId":1})");

void RoundTrips(benchmark::State& state, BackendServer& server, const std::filesystem::path& dir) {
  pel::ApplicationSettings settings;
  settings.dataPath = settings.persistentDataPath = settings.streamingAssetsPath = dir.string();
  pel::World world(settings);
  pel::HttpRequest post;
  post.method = "POST";
  post.url = server.listenUrl() + "/wireless/ar/queryModelListByAirport";
  post.body = kModelList;
  post.headers = {{"Content-Type", "application/json"}};
  pel::HttpRequest get;
  get.url = server.listenUrl() + "/content/static.txt";
  const std::vector<double> ms = pel::bench::InterleavedModuleClientMs(world, {get, post}, 200);
  state.counters["get_static_ms"] = ms[0];
  state.counters["post_model_list_ms"] = ms[1];
  state.counters["ratio"] = ms[1] / ms[0];
  state.SetLabel("goal ratio <= 2");
  SayAfterTable("module client, kept-alive connection: GET static %.3f ms, POST model list %.3f ms, ratio %.2f (goal <= 2)",
                ms[0], ms[1], ms[1] / ms[0]);
}

void ManyClients(benchmark::State& state, BackendServer& server, int clients, int callsEach) {
  std::vector<double> worst(static_cast<size_t>(clients), 0);
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      for (int i = 0; i < callsEach; ++i) {
        auto start = Clock::now();
        LoopbackConnection connection(server.port());
        if (!connection.open() || !connection.Post("/wireless/ar/queryModelListByAirport", kModelList, true)) ++failed;
        worst[static_cast<size_t>(c)] = std::max(worst[static_cast<size_t>(c)], Ms(Clock::now() - start));
      }
    });
  }
  for (auto& t : threads) t.join();
  const double slowest = *std::max_element(worst.begin(), worst.end());
  state.counters["slowest_ms"] = slowest;
  state.counters["failed"] = failed.load();
  state.SetLabel("goal slowest <= 50 ms");
  SayAfterTable("model list, %d clients x %d calls on fresh connections: slowest %.2f ms (goal <= 50), %d failed",
                clients, callsEach, slowest, failed.load());
}

/// Calls made per second by `clients` threads, each posting `body(client, call)` to `path` on
/// kept-alive connections for `seconds`.
template <class Body>
double PostsPerSecond(BackendServer& server, const char* path, Body body, int clients, double seconds) {
  std::atomic<long> calls{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      long made = 0;
      // The server may end a kept-alive connection after some requests: carry on on a new one.
      while (!stop) {
        LoopbackConnection connection(server.port());
        while (!stop && connection.Post(path, body(c, made), false)) ++calls, ++made;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  return calls / seconds;
}

std::string SceneList(int, long) { return kSceneList; }

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// The scene list on every processor, at 1 and at 16 clients in turn three times, so both see
/// the same load on a shared machine; with the processors the 16 clients and the server kept busy.
/// The server is one of its own on the same database, started there, as its threads are as many
/// as the processors it starts on.
void ReadScaling(benchmark::State& state, const pel::backend_server::BackendOptions& options) {
  const int processors = pel::bench::RunOnAllCores();
  BackendServer server(options);
  std::string error;
  if (!server.Start(error)) {
    state.SkipWithError(error.c_str());
    pel::bench::RunOnTwoCores();
    return;
  }
  std::thread serving([&] { server.Run(); });
  double load = 0;
  getloadavg(&load, 1);
  double one = 0, sixteen = 0, busySeconds = 0;
  for (int round = 0; round < 3; ++round) {
    one += PostsPerSecond(server, "/wireless/ar/querySceneListByModel", SceneList, 1, 0.5) / 3;
    const double before = ProcessorSeconds();
    sixteen += PostsPerSecond(server, "/wireless/ar/querySceneListByModel", SceneList, 16, 0.5) / 3;
    busySeconds += ProcessorSeconds() - before;
  }
  state.counters["processors"] = processors;
  state.counters["load_average"] = load;
  state.counters["one_client_per_s"] = one;
  state.counters["sixteen_clients_per_s"] = sixteen;
  state.counters["processors_busy"] = busySeconds / 1.5;
  state.counters["scaling"] = sixteen / one;
  state.SetLabel("goal scaling >= 8 with 16 processors");
  SayAfterTable(
      "scene list over HTTP on all %d processors (load average %.1f): 1 client %.0f/s, 16 clients %.0f/s "
      "(%.1f processors busy): read scaling %.1f (goal >= 8 with 16 processors)",
      processors, load, one, sixteen, busySeconds / 1.5, sixteen / one);
  server.Stop();
  serving.join();
  pel::bench::RunOnTwoCores();
}

/// A grant of the sample's first coupon in its scene to a user of its own, so each is a write.
std::string Grant(int client, long call) {
  return R"({"header":{"appId":"pelorin","requestId":"rq","token":"t","uid":"bench-)" + std::to_string(client) + "-" +
         std::to_string(call) + R"("},"request":{"couponIds":[1001],"sceneId":101}})";
}

/// Static GETs per second at 16 clients on kept-alive connections while `idle` other
/// connections stay open without sending anything.
double StaticGetsPerSecond(BackendServer& server, int idle, double seconds) {
  std::vector<std::unique_ptr<LoopbackConnection>> quiet;
  for (int i = 0; i < idle; ++i) quiet.push_back(std::make_unique<LoopbackConnection>(server.port()));
  std::atomic<long> calls{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int c = 0; c < 16; ++c) {
    threads.emplace_back([&] {
      while (!stop) {
        LoopbackConnection connection(server.port());
        while (!stop && connection.Get("/content/static.txt")) ++calls;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  return calls / seconds;
}

void GrantScaling(benchmark::State& state, BackendServer& server) {
  const double one = PostsPerSecond(server, "/wireless/ar/gainCoupon", Grant, 1, 1.5);
  const double many = PostsPerSecond(server, "/wireless/ar/gainCoupon", Grant, 64, 1.5);
  state.counters["one_client_per_s"] = one;
  state.counters["sixty_four_clients_per_s"] = many;
  state.counters["scaling"] = many / one;
  state.SetLabel("goal scaling >= 3");
  SayAfterTable("coupon grants over HTTP: 1 client %.0f/s, 64 clients %.0f/s: grant scaling %.1f (goal >= 3)", one,
                many, many / one);
}

void IdleConnections(benchmark::State& state, BackendServer& server) {
  // In turn, three times each, so both see the same load on a shared machine.
  double none = 0, withIdle = 0;
  for (int round = 0; round < 3; ++round) {
    none += StaticGetsPerSecond(server, 0, 0.5) / 3;
    withIdle += StaticGetsPerSecond(server, 3000, 0.5) / 3;
  }
  state.counters["none_idle_per_s"] = none;
  state.counters["idle_3000_per_s"] = withIdle;
  state.counters["ratio"] = withIdle / none;
  state.SetLabel("goal ratio >= 0.9");
  SayAfterTable("static GET at 16 clients: none idle %.0f/s, 3,000 idle connections %.0f/s: ratio %.2f (goal >= 0.9)",
                none, withIdle, withIdle / none);
}

// Sends the same body as the HTTP run straight to the call handler, under a path without the
// `/wireless` prefix. The threads share one `calls` object, so the result shows how well it serves
// parallel callers.
double InProcessPerSecond(pel::backend_server::BackendCalls& calls, int threads, double seconds) {
  std::atomic<long> count{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      while (!stop) {
        // Only answers with status 200 count, so errors that return quickly cannot raise the
        // figure.
        if (calls.Answer("/ar/querySceneListByModel", kSceneList).status == 200) ++count;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& w : workers) w.join();
  return count / seconds;
}

void InProcess(benchmark::State& state, const pel::backend_server::BackendOptions& options, BackendServer& server) {
  std::string error;
  auto database = pel::backend_server::OpenBackendDatabase(options.db, options.seed, error);
  if (!database) return state.SkipWithError(error.c_str());
  pel::backend_server::BackendCalls calls(*database, pel::backend_server::ContentUrls(server.publicUrl()));
  const double one = InProcessPerSecond(calls, 1, 1);
  const double sixteen = InProcessPerSecond(calls, 16, 1);
  state.counters["one_thread_per_s"] = one;
  state.counters["sixteen_threads_per_s"] = sixteen;
  state.counters["scaling"] = sixteen / one;
  state.SetLabel("two cores: scaling at most 2");
  SayAfterTable("scene list in-process: 1 thread %.0f/s, 16 threads %.0f/s, scaling %.2f (two cores: at most 2)", one,
                sixteen, sixteen / one);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  pel::bench::RunOnTwoCores();
  // Each request's log line would be most of what is measured.
  pel::Debug::SetEnabled(false);
  std::string pattern = (std::filesystem::temp_directory_path() / "pelorin-bench-XXXXXX").string();
  std::filesystem::path dir = mkdtemp(pattern.data());
  std::filesystem::create_directories(dir / "content");
  std::ofstream(dir / "content" / "static.txt") << std::string(600, 's');
  pel::backend_server::BackendOptions options;
  options.port = 0;
  options.db = (dir / "bench.sqlite").string();
  options.seed = PELORIN_SAMPLE_SEED;
  options.content = (dir / "content").string();
  BackendServer server(options);
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "backend_bench: %s\n", error.c_str());
    return 1;
  }
  std::thread serving([&] { server.Run(); });

  using pel::bench::RegisterLoad;
  RegisterLoad("ModuleClientRoundTrips", [&](benchmark::State& state) { RoundTrips(state, server, dir); });
  RegisterLoad("ModelListFreshConnections/clients:64/calls:20",
               [&](benchmark::State& state) { ManyClients(state, server, 64, 20); });
  RegisterLoad("SceneListReadScaling", [&](benchmark::State& state) { ReadScaling(state, options); });
  RegisterLoad("CouponGrantScaling", [&](benchmark::State& state) { GrantScaling(state, server); });
  RegisterLoad("StaticGetBesideIdleConnections", [&](benchmark::State& state) { IdleConnections(state, server); });
  RegisterLoad("SceneListInProcess", [&](benchmark::State& state) { InProcess(state, options, server); });
  pel::bench::RunLoads();

  server.Stop();
  serving.join();
  std::filesystem::remove_all(dir);
  return 0;
}
