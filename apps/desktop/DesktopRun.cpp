#include "apps/desktop/DesktopRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "apps/desktop/GrantRecord.h"
#include "apps/desktop/LoadWatcher.h"
#include "apps/desktop/MediaWatcher.h"
#include "apps/desktop/PanelRecord.h"
#include "apps/desktop/RunReport.h"
#include "apps/desktop/ScenarioSteps.h"
#include "apps/desktop/SimulatedUser.h"
#include "apps/desktop/Timeline.h"
#include "core/GameMgr.h"
#include "core/GlobalDataTools.h"
#include "core/ModuleScenes.h"
#include "core/PelorinSettings.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/net/Http.h"
#include "frontends/SelectScene.h"
#include "servers/backend/BackendServer.h"

namespace pel::desktop {
namespace fs = std::filesystem;
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameSeconds = 1.0 / 60;

/// A fresh folder for the run's writable data, removed afterwards.
class RunFolder {
 public:
  RunFolder() {
    std::string pattern = (fs::temp_directory_path() / "pelorin-desktop-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~RunFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

/// The backend stand-in serving the sample airport from a fresh database, on its own threads.
class InProcessBackend {
 public:
  bool Start(const fs::path& exeDir, const fs::path& dbFolder, int port, std::string& error) {
    backend_server::BackendOptions options = backend_server::DefaultBackendOptions(exeDir);
    options.port = port;
    options.db = (dbFolder / "backend.sqlite").string();
    server_ = std::make_unique<backend_server::BackendServer>(options);
    if (!server_->Start(error)) return false;
    thread_ = std::thread([this] { server_->Run(); });
    return true;
  }
  ~InProcessBackend() {
    if (!server_) return;
    server_->Stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string url() const { return server_->listenUrl(); }

 private:
  std::unique_ptr<backend_server::BackendServer> server_;
  std::thread thread_;
};

/// The module's log lines go to a file so the timeline stays readable.
class ModuleLog {
 public:
  explicit ModuleLog(const fs::path& path) : file_(std::fopen(path.string().c_str(), "w")) {
    if (!file_) return;
    Debug::SetPrinter([this](LogType type, const std::string& line) {
      std::lock_guard lock(mutex_);
      std::fprintf(file_, "[%s] %s\n", LogTypeName(type), line.c_str());
      std::fflush(file_);
    });
  }
  ~ModuleLog() {
    if (!file_) return;
    Debug::SetPrinter([](LogType type, const std::string& line) {
      std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), line.c_str());
    });
    std::fclose(file_);
  }
  ModuleLog(const ModuleLog&) = delete;
  ModuleLog& operator=(const ModuleLog&) = delete;

 private:
  std::FILE* file_;
  std::mutex mutex_;
};

ApplicationSettings Folders(const DesktopOptions& options, const fs::path& exeDir, const fs::path& runFolder) {
  ApplicationSettings s;
  s.platform = RuntimePlatform::LinuxPlayer;
  s.dataPath = options.dataDir.empty() ? (exeDir.parent_path() / "data").string() : options.dataDir;
  s.persistentDataPath = (runFolder / "persistent").string();
  s.streamingAssetsPath = s.dataPath + "/StreamingAssets";
  return s;
}

/// The floor's "Entrance", else its origin.
Vec3 Entrance() {
  GameObject* map = GlobalDataTools::Instance().modleMapMgr.Get();
  Transform* entrance = map ? map->transform().Find("Entrance") : nullptr;
  return entrance ? entrance->position() : Vec3(0);
}

/// The frame loop with what the runner does around each frame.
class Session {
 public:
  Session(const DesktopOptions& options, World& world, std::string backendUrl,
          std::vector<std::unique_ptr<ScenarioStep>> steps)
      : options_(options),
        world_(world),
        timeline_(world),
        watcher_(world, timeline_, std::move(backendUrl)),
        media_(timeline_),
        grants_(timeline_),
        panels_(timeline_),
        steps_(std::move(steps)) {}

  Timeline& timeline() { return timeline_; }
  const std::vector<GrantShown>& grants() const { return grants_.grants(); }
  bool loaded() const { return watcher_.loaded(); }
  const PanelRecord& panels() const { return panels_; }

  /// Runs to the end; returns "ok" or the line that ended the run.
  std::string Run() {
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    for (;;) {
      if (std::chrono::duration<double>(Clock::now() - start).count() > options_.seconds) return OutOfTime();
      world_.Tick(NextDelta(last));
      if (std::string end = AfterFrame(); !end.empty()) return end;
    }
  }

 private:
  /// The clock step of the next frame; `last` is when the previous one began.
  double NextDelta(Clock::time_point& last) {
    if (!options_.fast) {
      std::this_thread::sleep_until(last + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(kFrameSeconds)));
      const Clock::time_point now = Clock::now();
      const double delta = std::chrono::duration<double>(now - last).count();
      last = now;
      return delta;
    }
    // Simulated time waits for the network, so a slow peer never shows as simulated seconds.
    if (HttpClient::Of(world_).inFlight() == 0) return kFrameSeconds;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
  }

  std::string OutOfTime() const {
    const std::string bound = std::to_string(static_cast<int>(options_.seconds)) + " s";
    if (!watcher_.loaded()) return "the floor did not load within " + bound + " (last: " + timeline_.last() + ")";
    if (next_ < steps_.size()) return "the scenario did not finish within " + bound + " (at step " + std::to_string(next_ + 1) + ")";
    return "ok";
  }

  std::string AfterFrame() {
    user_.FollowWithCamera();
    watcher_.AfterFrame();
    media_.AfterFrame();
    panels_.AfterFrame();
    if (!watcher_.fatal().empty()) return watcher_.fatal();
    if (std::string error = AttachUser(); !error.empty()) return error;
    SimulateFixes();
    if (!watcher_.loaded()) return {};
    if (next_ < steps_.size()) return AdvanceScenario();
    const bool bounded = !options_.untilLoaded && steps_.empty();
    return bounded ? std::string() : "ok";
  }

  std::string AttachUser() {
    if (user_.attached() || world_.activeSceneIndex() != SelectScene::kDesktopTestScene) return {};
    const Vec3 start = options_.start ? Vec3(options_.start->x, 0, options_.start->y) : Entrance();
    std::string error;
    if (!user_.Attach(start, error)) return error;
    const Vec3 at = user_.position();
    char text[64];
    std::snprintf(text, sizeof text, "the user stands at (%.1f, %.1f)", at.x, at.z);
    timeline_.Add(text);
    return {};
  }

  /// The phone's positioning, until the positioning engine runs here: a fix every second.
  void SimulateFixes() {
    GameMgr* game = GameMgr::Instance();
    const double now = world_.time().time();
    if (!locating_ || !user_.attached() || !game || now < nextFix_) return;
    nextFix_ = now + 1;
    game->MapLocateSucceed();
  }

  std::string AdvanceScenario() {
    ScenarioStep& step = *steps_[next_];
    if (!stepAnnounced_) {
      timeline_.Add("step " + std::to_string(next_ + 1) + "/" + std::to_string(steps_.size()) + ": " + step.Describe());
      stepAnnounced_ = true;
    }
    ScenarioContext context{world_, user_, locating_, &timeline_};
    std::string error;
    switch (step.Advance(context, error)) {
      case StepState::Running: return {};
      case StepState::Failed: return "step " + std::to_string(next_ + 1) + " (" + step.Describe() + "): " + error;
      case StepState::Done: break;
    }
    ++next_;
    stepAnnounced_ = false;
    if (next_ == steps_.size()) timeline_.Add("scenario done");
    return {};
  }

  const DesktopOptions& options_;
  World& world_;
  Timeline timeline_;
  LoadWatcher watcher_;
  MediaWatcher media_;
  GrantRecord grants_;
  PanelRecord panels_;
  SimulatedUser user_;
  std::vector<std::unique_ptr<ScenarioStep>> steps_;
  size_t next_ = 0;
  bool stepAnnounced_ = false;
  bool locating_ = true;
  double nextFix_ = 0;
};

int Finish(Session& session, const DesktopOptions& options, const std::string& outcome) {
  int status = outcome == "ok" ? 0 : 1;
  if (status != 0) std::fprintf(stderr, "pelorin-desktop: %s\n", outcome.c_str());
  if (!options.reportFile.empty()) {
    std::string error;
    JsonValue report = BuildReport(session.loaded(), session.timeline(), outcome, session.grants());
    session.panels().AddTo(report);
    if (!WriteReport(options.reportFile, report, error)) {
      std::fprintf(stderr, "pelorin-desktop: %s\n", error.c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace

int RunDesktop(const DesktopOptions& options, const fs::path& exeDir) {
  std::string error;
  std::vector<std::unique_ptr<ScenarioStep>> steps;
  if (!options.scenarioFile.empty()) {
    steps = LoadScenario(options.scenarioFile, error);
    if (!error.empty()) {
      std::fprintf(stderr, "pelorin-desktop: %s\n", error.c_str());
      return 2;
    }
  }
  RunFolder folder;
  if (folder.path().empty()) {
    std::fprintf(stderr, "pelorin-desktop: cannot make a temporary folder\n");
    return 1;
  }
  const fs::path logPath = exeDir.parent_path() / "pelorin-desktop.log";
  ModuleLog log(logPath);
  InProcessBackend backend;
  std::string backendUrl = options.backendUrl;
  if (backendUrl.empty()) {
    if (!backend.Start(exeDir, folder.path(), options.port, error)) {
      std::fprintf(stderr, "pelorin-desktop: cannot start the backend on 127.0.0.1:%d: %s\n", options.port, error.c_str());
      return 1;
    }
    backendUrl = backend.url();
  }
  World world(Folders(options, exeDir, folder.path()));
  PelorinSettings settings = PelorinSettings::Current();
  settings.debugServerUrl = backendUrl;
  PelorinSettings::Set(settings);
  ModuleStart start;
  start.runAtWindow = true;
  start.testData = kDesktopTestData;
  RegisterModuleScenes(start);
  world.LoadScene(SelectScene::kMainScene);

  Session session(options, world, backendUrl, std::move(steps));
  session.timeline().Add("backend " + backendUrl + (options.backendUrl.empty() ? " (in-process stand-in)" : "") +
                         "; module log " + logPath.string());
  const std::string outcome = session.Run();
  const int status = Finish(session, options, outcome);
  world.Shutdown();
  return status;
}

}  // namespace pel::desktop
