// Per frame inside the native positioning library: the frame's JPEG, the 90-degree turn and the
// RGB-to-gray conversion at 1280 x 720, and one request/answer round trip with pelorin-vps on
// loopback. Times are per frame (ms).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "Images.h"
#include "bench/CompareTimes.h"
#include "bench/TwoCores.h"
#include "Requests.h"
#include "engine/core/Debug.h"
#include "engine/json/JsonValue.h"
#include "positioning/client/RequestSignature.h"
#include "servers/positioning/VpsServer.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

/// A gray frame with texture, so the JPEG has real work (a flat frame compresses to nothing).
const std::vector<uint8_t>& GrayFrame() {
  // Built once, on the first call, and shared by the benchmarks that read it. The fixed seed gives
  // them the same pixels in each run.
  static const std::vector<uint8_t> frame = [] {
    std::vector<uint8_t> f(kWidth * kHeight);
    std::mt19937 random(7);
    for (int y = 0; y < kHeight; ++y) {
      // Blocks of 8 x 8 pixels step by 9 and carry noise of 0 to 23; the cast wraps modulo 256.
      // Pixel (80, 16) is (10 + 2) * 9 = 108 plus noise, and the last pixel's 2232 wraps to 184
      // before its noise.
      for (int x = 0; x < kWidth; ++x) f[y * kWidth + x] = static_cast<uint8_t>((x / 8 + y / 8) * 9 + random() % 24);
    }
    return f;
  }();
  return frame;
}

void JpegOfGrayFrame(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vpas::CompressJpeg(GrayFrame().data(), kWidth, kHeight, 1, 80));
  // Counts the raw gray input, 921600 bytes a frame, not the size of the JPEG.
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(JpegOfGrayFrame)->Unit(benchmark::kMillisecond);

// "ratio": the turn against a plain copy of the plane into the same buffer (goal <= 3), each done
// in turn, so both meet the same caches.
void RotateImage90(benchmark::State& state) {
  std::vector<uint8_t> out(kWidth * kHeight);
  const int angle = static_cast<int>(state.range(0));
  pel::bench::CompareTimes(
      state,
      [&] {
        vpas::RotateGray(GrayFrame().data(), kWidth, kHeight, angle, out);
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        std::memcpy(out.data(), GrayFrame().data(), out.size());
        benchmark::DoNotOptimize(out.data());
      });
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 2);
}
BENCHMARK(RotateImage90)->ArgName("angle")->Arg(90)->Arg(270)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ConvertRgbToGray(benchmark::State& state) {
  const std::vector<uint8_t> rgb(kWidth * kHeight * 3, 100);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    vpas::RgbToGray(rgb.data(), kWidth, kHeight, out);
    benchmark::DoNotOptimize(out.data());
  }
  // Four bytes per pixel: three of RGB read and one of gray written.
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(ConvertRgbToGray)->Unit(benchmark::kMillisecond);

/// The frame request built (JPEG included), posted, answered by the test localiser and read.
void FrameRoundTrip(benchmark::State& state) {
  pel::Debug::SetEnabled(false);
  pel::vps_server::VpsOptions options;
  // Port 0 lets the system pick free ports, so the client asks the server for its address after
  // Start.
  options.port = options.mapIdPort = options.logPort = 0;
  pel::vps_server::VpsServer server(options);
  std::string error;
  // Leaves before the serving thread exists; once it runs, every path has to reach the join below.
  if (!server.Start(error)) return state.SkipWithError(error.c_str());
  std::thread serving([&server] { server.Run(); });
  httplib::Client client(server.positioningUrl());
  client.set_keep_alive(true);
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  // The signature covers the same four values that the body carries, so a change to one needs the
  // same change in the other.
  const std::string sign = pel::RequestSign(
      {{"app_id", int64_t{0}}, {"map_id", int64_t{120}}, {"poi_id", int64_t{109}}, {"timestamp", ms}}, options.salt);
  auto created = client.Post("/ar-vps-ui/createsession",
                             R"({"app_id":0,"map_id":120,"poi_id":109,"timestamp":)" + std::to_string(ms) +
                                 R"(,"sign":")" + sign + "\"}",
                             "application/json");
  // A failed post and a body that does not parse both end as a null `session`, which skips the
  // benchmark.
  const std::optional<pel::JsonValue> answer = created ? pel::JsonValue::Parse(created->body) : std::nullopt;
  // Points into `answer`, which therefore has to outlive the loop.
  const pel::JsonValue* session = answer ? answer->At("data.session_id") : nullptr;
  if (session) {
    const float k[9] = {1200, 0, 640, 0, 1200, 360, 0, 0, 1};
    int32_t frameId = 0;
    for (auto _ : state) {
      // Frame ids count up from 1 within the session, while the timestamp stays the one taken
      // before the loop.
      vpas::FrameFields fields{session->asString(), ++frameId, double(ms), k, glm::dmat4(1.0), "Android", "u", "1"};
      const std::string body =
          vpas::BuildFrameRequest(fields, GrayFrame().data(), kWidth, kHeight, 1, 80).SerializeAsString();
      auto result = client.Post("/ar-vps-ui/trackframe", body, "application/protobuf");
      pelorin::vpas::Answer parsed;
      if (!result || result->status != 200 || !parsed.ParseFromString(result->body)) {
        state.SkipWithError("no answer");
        break;
      }
    }
  } else {
    state.SkipWithError("no session");
  }
  // Stop comes before join, since the serving thread ends only when Run returns.
  server.Stop();
  serving.join();
}
// Much of a round trip is spent waiting for the server's thread, which the CPU time of this thread
// would miss, so wall time is reported.
BENCHMARK(FrameRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  pel::bench::RunOnTwoCores();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
