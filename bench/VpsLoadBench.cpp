// Load on pelorin-vps over loopback, bounded in time: kept-alive round trips from the module's own
// HTTP client (a signed JSON call and frames against the session list, the nearest thing to a
// static GET the stand-in has; the larger frame shows what its picture's bytes cost), and a
// signed call at many clients opening fresh connections; each a benchmark run once, its goal
// printed beside its figure after the table.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/LoadBench.h"
#include "bench/LoopbackClients.h"
#include "engine/core/Debug.h"
#include "engine/json/JsonValue.h"
#include "positioning/client/RequestSignature.h"
#include "servers/positioning/VpsServer.h"
#include "vpas.pb.h"

namespace {

using pel::bench::Clock;
using pel::bench::InterleavedModuleClientMs;
using pel::bench::LoopbackConnection;
using pel::bench::Ms;
using pel::bench::SayAfterTable;
using pel::vps_server::VpsServer;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

/// A signed body of `members` (JSON object members without braces) signed over `parameters`.
std::string SignedBody(const pel::SignParameters& parameters, const std::string& members, const std::string& salt) {
  // For members `"app_id":0` the result is `{"app_id":0,"sign":"..."}`. `members` must not be
  // empty, because a comma follows it, and it has to state the same values as `parameters`.
  return "{" + members + R"(,"sign":")" + pel::RequestSign(parameters, salt) + "\"}";
}

std::string CameraParamsBody(const std::string& salt) {
  // Read once, so that the signed timestamp and the one in the body cannot differ.
  const int64_t ms = NowMs();
  return SignedBody({{"app_id", int64_t{0}}, {"timestamp", ms}}, R"("app_id":0,"timestamp":)" + std::to_string(ms),
                    salt);
}

/// A frame of the session with a picture of `pictureBytes` (the size of a compressed 1280 x 720 frame).
std::string FrameBody(const std::string& session, size_t pictureBytes) {
  pelorin::vpas::FrameRequest request;
  request.set_session_id(session);
  request.set_frame_id(1);
  for (double v : {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}) request.mutable_tracking_pose()->add_values(v);
  std::string picture(pictureBytes, '\0');
  // Filler bytes rather than a real JPEG. The pattern starts 0, 131, 11 and repeats after 251
  // bytes, so the picture is not one repeated value.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 131 % 251);
  request.set_jpeg(picture);
  return request.SerializeAsString();
}

pel::HttpRequest Post(const std::string& url, std::string body, const std::string& type) {
  pel::HttpRequest post;
  post.method = "POST";
  post.url = url;
  // The body is taken by value and moved, so a temporary is not copied again here.
  post.body = std::move(body);
  post.headers = {{"Content-Type", type}};
  return post;
}

std::string OpenSession(VpsServer& server, const std::string& salt) {
  const int64_t ms = NowMs();
  const std::string body = SignedBody({{"app_id", int64_t{0}}, {"map_id", int64_t{120}}, {"timestamp", ms}},
                                      R"("app_id":0,"map_id":120,"timestamp":)" + std::to_string(ms), salt);
  pel::HttpResponse answer = pel::HttpClient::SendBlocking(
      Post(server.positioningUrl() + "/ar-vps-ui/createsession", body, "application/json"), 5000);
  std::optional<pel::JsonValue> parsed = pel::JsonValue::Parse(answer.body);
  // An answer that does not parse or has no session id gives an empty string instead of an error;
  // the caller uses it as it is.
  const pel::JsonValue* id = parsed ? parsed->At("data.session_id") : nullptr;
  return id ? id->asString() : std::string();
}

void RoundTrips(benchmark::State& state, VpsServer& server, const std::string& salt) {
  pel::ApplicationSettings settings;
  pel::World world(settings);
  const std::string url = server.positioningUrl();
  const std::string session = OpenSession(server, salt);
  pel::HttpRequest get;
  const std::string now = std::to_string(NowMs());
  get.url = url + "/ar-vps-ui/sessions?timestamp=" + now + "&sign=" + pel::RequestSign({{"timestamp", now}}, salt);
  const std::vector<pel::HttpRequest> requests = {
      get, Post(url + "/ar-vps-ui/getcameraparams", CameraParamsBody(salt), "application/json"),
      Post(url + "/ar-vps-ui/trackframe", FrameBody(session, 1 << 10), "application/protobuf"),
      Post(url + "/ar-vps-ui/trackframe", FrameBody(session, 60 << 10), "application/protobuf")};
  const std::vector<double> ms = InterleavedModuleClientMs(world, requests, 500);
  state.counters["get_sessions_ms"] = ms[0];
  state.counters["camera_params_ms"] = ms[1];
  state.counters["frame_1k_ms"] = ms[2];
  state.counters["frame_1k_ratio"] = ms[2] / ms[0];
  state.counters["frame_60k_ms"] = ms[3];
  state.SetLabel("goal frame_1k_ratio <= 2");
  SayAfterTable(
      "module client, kept-alive connection: GET session list %.3f ms; POST camera parameters %.3f ms, ratio %.2f; "
      "POST frame (1 KB picture) %.3f ms, ratio %.2f (goal <= 2); POST frame (60 KB picture) %.3f ms, ratio %.2f",
      ms[0], ms[1], ms[1] / ms[0], ms[2], ms[2] / ms[0], ms[3], ms[3] / ms[0]);
}

void ManyClients(benchmark::State& state, VpsServer& server, const std::string& salt, int clients, int callsEach) {
  const std::string body = CameraParamsBody(salt);
  std::vector<double> worst(static_cast<size_t>(clients), 0);
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      for (int i = 0; i < callsEach; ++i) {
        auto start = Clock::now();
        LoopbackConnection connection(server.port());
        if (!connection.open() || !connection.Post("/ar-vps-ui/getcameraparams", body, true)) ++failed;
        worst[static_cast<size_t>(c)] = std::max(worst[static_cast<size_t>(c)], Ms(Clock::now() - start));
      }
    });
  }
  for (auto& t : threads) t.join();
  const double slowest = *std::max_element(worst.begin(), worst.end());
  state.counters["slowest_ms"] = slowest;
  state.counters["failed"] = failed.load();
  state.SetLabel("goal slowest <= 50 ms");
  SayAfterTable("camera parameters, %d clients x %d calls on fresh connections: slowest %.2f ms (goal <= 50), %d failed",
                clients, callsEach, slowest, failed.load());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  pel::Debug::SetEnabled(false);
  pel::vps_server::VpsOptions options;
  options.port = options.mapIdPort = options.logPort = 0;
  options.debugEndpoints = true;
  VpsServer server(options);
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "vps_bench: %s\n", error.c_str());
    return 1;
  }
  std::thread serving([&] { server.Run(); });
  const std::string& salt = options.salt;
  pel::bench::RegisterLoad("ModuleClientRoundTrips", [&](benchmark::State& state) { RoundTrips(state, server, salt); });
  pel::bench::RegisterLoad("CameraParamsFreshConnections/clients:64/calls:20",
                           [&](benchmark::State& state) { ManyClients(state, server, salt, 64, 20); });
  pel::bench::RunLoads();
  server.Stop();
  serving.join();
  return 0;
}
