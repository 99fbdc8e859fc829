// One tracking step of the map-mode engine with the native library, without the network: the
// library holds one fix and sends no request, so each step is the plane (turned upright in
// portrait), the pose hand-over, the library's tracking and fused pose, and the conversion.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/client/VPASBundleDataController.h"
#include "positioning/engine/ARGlobalDefs.h"
#include "positioning/engine/VPASControllerForMap.h"
#include "vpas.pb.h"

namespace {

using namespace pel;
using G = GlobalDataBundles;

// Id of the last request, kept in a global because the library takes a plain function that cannot
// capture the Rig. The constructor needs it to address its answer.
int32_t gSentId = 0;
void Sent(const uint8_t*, int32_t trackID, int32_t) { gSentId = trackID; }

/// A world, an engine past its start-up, and a library with one fix.
struct Rig {
  // The order matters: settings and configuration come first, then the library and its callback,
  // then the engine. One step then makes the library send a request, and the constructor answers
  // it itself.
  explicit Rig(bool portrait) : dir(std::filesystem::temp_directory_path() / "pelorin-tracking-bench") {
    std::filesystem::create_directories(dir);
    Debug::SetPrinter({});
    ApplicationSettings settings;
    settings.platform = RuntimePlatform::LinuxPlayer;
    settings.persistentDataPath = settings.streamingAssetsPath = settings.dataPath = dir.string();
    world = std::make_unique<World>(settings);
    ARGlobalDefs::gPlatform = ARPlatform::Android;
    G::gScreenOrientation = portrait ? ScreenOrientation::Portrait : ScreenOrientation::Landscape;
    G::gIfCreateSessionSuccess = true;
    G::gCameraMode = CameraMode::NoDeviceCamera;
    G::gBackgroundMode = BackgroundMode::WithoutBackground;
    reset_lib();
    // Written before init_query_system, which is given this folder. The temporary stream closes at
    // the end of the statement, so the file is complete by then. The interval is ten minutes.
    std::ofstream(dir / "config.txt") << "request_interval_ms = 600000\n";
    const int width = portrait ? 720 : 1280, height = portrait ? 1280 : 720;
    // Row-major camera matrix with the principal point at the picture's centre: (640, 360) in
    // landscape, (360, 640) in portrait.
    const float k[9] = {1000, 0, width / 2.0f, 0, 1000, height / 2.0f, 0, 0, 1};
    VPASControllerForMap::sInitQuerySystemResult = init_query_system(width, height, k, nullptr, 3, 2, dir.c_str(), 1, 30);
    register_function_callback(Sent);
    set_session_id("bench", 5);
    VPASBundleDataController::Instance()->InitDataBundle(1280, 720);
    engine = std::make_shared<VPASControllerForMap>();
    engine->AwakeVPAS();
    engine->mInitARSuccessfully = true;
    engine->PASTrackEventHandler.emplace([this](const Mat4&, const Vec4& t) { benchmark::DoNotOptimize(t); },
                                         [] {});
    Step();  // sends the one request
    pelorin::vpas::Answer answer;
    answer.set_frame_id(gSentId);
    pelorin::vpas::Result* result = answer.add_results();
    result->set_status(1);
    // Nine rotation values, a half turn about x, then the translation (2, -1.5, 3); the member
    // pose has the same layout.
    for (double v : {1.0, 0.0, 0.0, 0.0, -1.0, 0.0, 0.0, 0.0, -1.0, 2.0, -1.5, 3.0}) result->mutable_pose()->add_values(v);
    const std::string bytes = answer.SerializeAsString();
    // Passes the id of the request sent above, as frame_id does, so that the answer matches that
    // frame.
    pb_decode(reinterpret_cast<const uint8_t*>(bytes.data()), gSentId, static_cast<int32_t>(bytes.size()));
  }
  // The engine is released while the world still exists, and the folder goes last.
  ~Rig() {
    engine.reset();
    world->Shutdown();
    world.reset();
    ARGlobalDefs::gPlatform = ARPlatform::Desktop;
    std::filesystem::remove_all(dir);
  }
  void Step() {
    // The plane is 1280 x 720 in portrait too; only the size given to the library is swapped.
    engine->SetCameraImageForAlgo(plane.data(), 1280, 720);
    engine->TrackFrame(pose, true);
  }

  std::filesystem::path dir;
  std::unique_ptr<World> world;
  std::shared_ptr<VPASControllerForMap> engine;
  // One byte per pixel, all of the same gray.
  std::vector<uint8_t> plane = std::vector<uint8_t>(1280 * 720, 100);
  std::vector<float> pose{1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 1.4f, -2};
};

// The Rig is built before the loop, so start-up and the fix are not timed. The status check
// afterwards rejects a run whose last step gave no position.
void BM_TrackingStep(benchmark::State& state) {
  Rig rig(state.range(0) == 1);
  for (auto _ : state) rig.Step();
  if (!rig.engine->VPASTrackStatus) state.SkipWithError("the step did not position the frame");
}
BENCHMARK(BM_TrackingStep)->Arg(0)->Arg(1)->ArgNames({"portrait"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
