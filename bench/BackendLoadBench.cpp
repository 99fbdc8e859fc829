// Load on the backend stand-in over loopback, bounded in time: round trips from the module's own
// HTTP client, the model list at many clients opening fresh connections, the scene list at 16
// clients on kept-alive connections, and the scene list called in-process at 1 and 16 threads.
// Usage: backend_bench [SCENE_LIST_BASELINE_PER_SECOND]  (the 16-client figure it is compared with)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/LoopbackClients.h"
#include "servers/backend/BackendCalls.h"
#include "servers/backend/BackendDatabase.h"
#include "servers/backend/BackendServer.h"

namespace {

using pel::bench::Clock;
using pel::bench::LoopbackConnection;
using pel::bench::ModuleClientMs;
using pel::bench::Ms;
using pel::backend_server::BackendServer;

// `request` is pasted in unescaped and must already be JSON text: `{"modelId":1}` comes out as
// `"request":{"modelId":1}}` at the end of the body.
std::string Envelope(const std::string& request) {
  return R"({"header":{"appId":"pelorin","requestId":"rq","token":"t","uid":"1000001"},"request":)" + request + "}";
}

const std::string kModelList = Envelope(R"({"airportCode":"SHA","floor":"F2"})");
const std::string kSceneList = Envelope(R"({"modelId":1})");

// The module's client needs a World to run in, so one is built here with its data folders in the
// bench's temporary directory.
void RoundTrips(BackendServer& server, const std::filesystem::path& dir) {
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
  // The static GET is the yardstick for the POST: 0.20 ms against 0.30 ms prints a ratio of 1.50.
  double getMs = ModuleClientMs(world, get, 200);
  double postMs = ModuleClientMs(world, post, 200);
  std::printf(
      "module client, kept-alive connection: GET static %.3f ms, POST model list %.3f ms, ratio %.2f (goal <= 2)\n",
      getMs, postMs, postMs / getMs);
}

// Each thread writes only its own slot of `worst`, so the plain doubles need no lock, while the
// shared `failed` is atomic. `clients` must be at least 1, because the largest element is read
// from the vector at the end.
void ManyClients(BackendServer& server, int clients, int callsEach) {
  std::vector<double> worst(static_cast<size_t>(clients), 0);
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    // `c` is captured by value since the loop goes on changing it while the threads run.
    threads.emplace_back([&, c] {
      for (int i = 0; i < callsEach; ++i) {
        // The clock starts before the connection exists, so the cost of connecting is part of the
        // measured call. Failed calls are timed as well.
        auto start = Clock::now();
        LoopbackConnection connection(server.port());
        if (!connection.open() || !connection.Post("/wireless/ar/queryModelListByAirport", kModelList, true)) ++failed;
        worst[static_cast<size_t>(c)] = std::max(worst[static_cast<size_t>(c)], Ms(Clock::now() - start));
      }
    });
  }
  // Joining comes before the slots are read; until then a thread could still be writing its
  // maximum.
  for (auto& t : threads) t.join();
  std::printf("model list, %d clients x %d calls on fresh connections: slowest %.2f ms (goal <= 50), %d failed\n",
              clients, callsEach, *std::max_element(worst.begin(), worst.end()), failed.load());
}

// Counts successful calls over a fixed time and divides by it: 1500 calls in 1.5 s give 1000 per
// second. The Post that ends the inner loop by failing is not counted.
double SceneListPerSecond(BackendServer& server, int clients, double seconds) {
  std::atomic<long> calls{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      // The server may end a kept-alive connection after some requests: carry on on a new one.
      while (!stop) {
        LoopbackConnection connection(server.port());
        while (!stop && connection.Post("/wireless/ar/querySceneListByModel", kSceneList, false)) ++calls;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  // A call in flight at this moment still finishes and counts, at most one per client, although
  // the divisor stays the nominal `seconds`.
  stop = true;
  for (auto& t : threads) t.join();
  return calls / seconds;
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

}  // namespace

int main(int argc, char** argv) {
  // With the default of 390, the 16-client run has to reach 3900 calls per second to meet the goal
  // of a ratio of 10.
  const double baseline = argc > 1 ? std::atof(argv[1]) : 390;
  std::string pattern = (std::filesystem::temp_directory_path() / "pelorin-bench-XXXXXX").string();
  // mkdtemp writes the final name over the X characters in place, which is why `pattern` is a
  // modifiable string.
  std::filesystem::path dir = mkdtemp(pattern.data());
  std::filesystem::create_directories(dir / "content");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // server starts.
  std::ofstream(dir / "content" / "static.txt") << std::string(600, 's');
  pel::backend_server::BackendOptions options;
  // Port 0 lets the system pick a free port; clients therefore ask the server for its port or
  // address after Start.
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
  // Run occupies its own thread while this one drives the clients. The early return above comes
  // before the thread exists, so it has nothing to join.
  std::thread serving([&] { server.Run(); });

  RoundTrips(server, dir);
  ManyClients(server, 64, 20);
  double one = SceneListPerSecond(server, 1, 1.5);
  double sixteen = SceneListPerSecond(server, 16, 1.5);
  std::printf(
      "scene list over HTTP: 1 client %.0f/s, 16 clients %.0f/s; 16 clients against %.0f/s before: ratio %.1f (goal >= "
      "10)\n",
      one, sixteen, baseline, sixteen / baseline);

  // Opens the same database file a second time, beside the running server, so that the next
  // figures leave out HTTP. `calls` is declared after `database` and is thus destroyed first.
  auto database = pel::backend_server::OpenBackendDatabase(options.db, options.seed, error);
  pel::backend_server::BackendCalls calls(*database, pel::backend_server::ContentUrls(server.publicUrl()));
  double inOne = InProcessPerSecond(calls, 1, 1);
  double inSixteen = InProcessPerSecond(calls, 16, 1);
  std::printf("scene list in-process: 1 thread %.0f/s, 16 threads %.0f/s, scaling %.2f\n", inOne, inSixteen,
              inSixteen / inOne);

  // Stop has to come before the join, which waits for Run to return, and the folder goes only
  // after the serving thread has ended.
  server.Stop();
  serving.join();
  std::filesystem::remove_all(dir);
  return 0;
}
