/*
 * Carries out one desktop run from the parsed options to the exit status. RunDesktop prepares the
 * scenario, run folder, servers, renderer and world, in that order because later parts need the
 * addresses and paths of earlier ones, and then gives control to a Session. The session ticks the
 * world and after each frame lets its watchers, the simulated user, the positioning and the
 * scenario do their work. Strings steer the loop: an empty one means go on, "ok" ends the run
 * well, and other text ends it as a failure. Finish then turns that outcome into the report and
 * the status.
 */
#include "apps/desktop/DesktopRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <limits>
#include <mutex>
#include <thread>

#include "apps/desktop/GrantRecord.h"
#include "apps/desktop/LoadWatcher.h"
#include "apps/desktop/LocaliserChoice.h"
#include "apps/desktop/MediaWatcher.h"
#include "apps/desktop/FloorView.h"
#include "apps/desktop/PhoneCamera.h"
#include "apps/desktop/PhonePositioning.h"
#include "apps/desktop/RefusedRecord.h"
#include "apps/desktop/RunFolder.h"
#include "apps/desktop/RunPictures.h"
#include "apps/desktop/PanelRecord.h"
#include "apps/desktop/RunReport.h"
#include "apps/desktop/ScanRecorder.h"
#include "apps/desktop/ScenarioSteps.h"
#include "apps/desktop/SimulatedUser.h"
#include "apps/desktop/Timeline.h"
#include "engine/ar/PoseFileWalk.h"
#include "core/GameMgr.h"
#include "core/GlobalDataTools.h"
#include "core/ModuleScenes.h"
#include "core/PelorinSettings.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/engine/ARGlobalDefs.h"
#include "engine/core/Debug.h"
#include "engine/core/LogFile.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/net/Http.h"
#include "engine/render/FloorPlan.h"
#include "engine/render/Renderer.h"
#include "frontends/SelectScene.h"
#include "servers/backend/BackendServer.h"

namespace pel::desktop {
namespace fs = std::filesystem;
namespace {

using Clock = std::chrono::steady_clock;
// Serves twice: as the exact clock step in simulated time and as the pace the loop sleeps to in
// real time.
constexpr double kFrameSeconds = 1.0 / 60;
// Added to the floor's bounds on every side, so a floor from x 0 to 100 accepts walk positions
// from x -50 to 150.
constexpr float kWalkMarginMetres = 50;
/// Where the module's date and time of day start in a simulated run (2025-01-01 00:00 UTC), so
/// that what it names after them (screenshots) replays too.
constexpr int64_t kSimulatedEpochMs = 1735689600000;

/// The backend stand-in serving the sample airport from a fresh database, on its own threads.
class InProcessBackend {
 public:
  // May be called again after a failure, which RunDesktop does with port 0: the thread starts only
  // after the server has, so a failed try leaves just a server object to replace. After a success
  // it must not be called again, because assigning to a running std::thread terminates the
  // program.
  bool Start(const fs::path& exeDir, const fs::path& db, int port, std::string& error) {
    backend_server::BackendOptions options = backend_server::DefaultBackendOptions(exeDir);
    options.port = port;
    options.db = db.string();
    server_ = std::make_unique<backend_server::BackendServer>(options);
    if (!server_->Start(error)) return false;
    // The thread uses this object through `this`, so the object has to stay where it is until the
    // destructor has joined the thread.
    thread_ = std::thread([this] { server_->Run(); });
    return true;
  }
  ~InProcessBackend() {
    // No server was made when the user named a backend with --backend, so there is nothing to
    // stop.
    if (!server_) return;
    // Stop has to come before the join, which waits for Run to return.
    server_->Stop();
    if (thread_.joinable()) thread_.join();
  }
  // Valid only after a successful Start. The address comes from the server and not from the
  // options, since a start on port 0 leaves the number open until then.
  std::string url() const { return server_->listenUrl(); }

 private:
  std::unique_ptr<backend_server::BackendServer> server_;
  std::thread thread_;
};


/// The module's folders, all in the run folder.
ApplicationSettings Folders(const RunFolder& folder) {
  ApplicationSettings s;
  s.platform = RuntimePlatform::LinuxPlayer;
  s.dataPath = folder.dataPath().string();
  s.persistentDataPath = folder.persistentPath().string();
  s.streamingAssetsPath = s.dataPath + "/StreamingAssets";
  return s;
}

/// The floor's "Entrance", else its origin.
Vec3 Entrance() {
  // Needs the floor to be loaded for a useful answer; with no map or no child of that name the
  // result is (0, 0, 0).
  GameObject* map = GlobalDataTools::Instance().modleMapMgr.Get();
  Transform* entrance = map ? map->transform().Find("Entrance") : nullptr;
  return entrance ? entrance->position() : Vec3(0);
}

/// The renderer of the run's pictures and the phone's camera; null, with `why`, when it needs
/// none or none can be had.
std::unique_ptr<Renderer> MakeRenderer(const DesktopOptions& options, std::string& why) {
  // The phone's camera needs a renderer too, so the default positioning asks for one even when no
  // pictures, video or window are wanted.
  const bool pictures = !options.picturesDir.empty() || !options.videoFile.empty() || options.window;
  // Here `why` stays untouched: a null result without a reason means that no renderer was called
  // for.
  if (!pictures && options.positioning != DesktopOptions::Positioning::Vps) return nullptr;
  RendererSettings settings;
  settings.screenScale = RunPictures::kScreenScale;
  return Renderer::Create(settings, &why);
}

/// The frame loop with what the runner does around each frame.
class Session {
 public:
  /// `renderer` (may be null, `rendererWhy` says why) draws the pictures and the phone's camera;
  /// `vps` (may be null: another server) answers with `localiser`.
  Session(const DesktopOptions& options, const RunFolder& folder, World& world, std::string backendUrl,
          std::vector<std::unique_ptr<ScenarioStep>> steps, std::unique_ptr<Renderer> renderer, std::string rendererWhy,
          vps_server::VpsServer* vps, const std::string& localiser)
      : options_(options),
        world_(world),
        timeline_(world),
        refused_(timeline_),
        watcher_(world, timeline_, refused_, std::move(backendUrl)),
        media_(timeline_, refused_),
        grants_(timeline_),
        rendererWhy_(std::move(rendererWhy)),
        renderer_(std::move(renderer)),
        pictures_(options, world, timeline_, renderer_.get(), rendererWhy_, floor_, [this] { return PhonePose(); }),
        panels_(timeline_, folder),
        steps_(std::move(steps)) {
    // Set before the early return below, because this summary is the one reported when there is no
    // positioning engine.
    simulated_.localiser = "simulated";
    // From here on a null `positioning_` is the sign of simulated positioning, and the other
    // methods test it for that.
    if (options.positioning != DesktopOptions::Positioning::Vps) return;
    // Without a renderer the camera stays null and the positioning is built all the same, with a
    // null camera pointer.
    if (renderer_) camera_ = std::make_unique<PhoneCamera>(world, *renderer_, floor_, options.sensor, options.seed);
    std::optional<vps_server::TrackingOffset> offset;
    if (options.offset) offset = vps_server::TrackingOffset{(*options.offset)[0], (*options.offset)[1], (*options.offset)[2], (*options.offset)[3]};
    SimulatedARDeviceOptions phone;
    phone.driftPercentOfDistance = static_cast<float>(options.drift[0]);
    phone.driftDegreesPerMinute = static_cast<float>(options.drift[1]);
    // The drift uses the same seed as the camera, so --seed settles both.
    phone.driftSeed = options.seed;
    positioning_ = std::make_unique<PhonePositioning>(world, timeline_, vps, localiser, offset, camera_.get(), phone);
    user_.cameraFollows = false;
  }

  /// What the run needs before its first frame; returns the line that stops it, or empty.
  std::string Open() {
    // Only a scan has something to open; a run without --record-scan passes straight through.
    if (options_.recordScanDir.empty()) return {};
    if (!camera_) return "--record-scan needs the phone's camera: " + (renderer_ ? "--positioning vps" : "a renderer (" + rendererWhy_ + ")");
    scan_ = std::make_unique<ScanRecorder>(options_.recordScanDir, options_.scanFramesPerSecond);
    std::string error;
    if (!scan_->Open(error)) return error;
    // The camera gets a plain pointer, and only once the scan has opened; `scan_` keeps the
    // ownership.
    camera_->RecordInto(scan_.get());
    return {};
  }
  /// Writes the scan's index; returns an error line, or empty.
  std::string FinishScan(JsonValue& report) {
    // Without a scan the report gets no "scanFrames" entry at all, as opposed to an entry of 0.
    if (!scan_) return {};
    report.Set("scanFrames", static_cast<int64_t>(scan_->frames()));
    return scan_->Finish() ? std::string() : scan_->error();
  }

  /// The recorded walk the phone follows; false with `error` set when it does not read.
  bool UseWalk(const std::string& path, std::string& error) {
    // Has to be called before Run. Only the file is read here; whether the walk fits the floor is
    // checked by CheckWalk, as the floor is not loaded yet.
    walk_ = PoseFileWalk::Load(path, error);
    return walk_.has_value();
  }

  Timeline& timeline() { return timeline_; }
  const JsonValue& games() const { return games_; }
  const std::vector<GrantShown>& grants() const { return grants_.grants(); }
  RunPictures& pictures() { return pictures_; }
  bool loaded() const { return watcher_.loaded(); }
  // The two ways of positioning keep separate books: the engine sums up its own fixes, while
  // SimulateFixes counts into `simulated_`.
  LocateSummary locateSummary() const { return positioning_ ? positioning_->Summary() : simulated_; }
  const PanelRecord& panels() const { return panels_; }
  const RefusedRecord& refused() const { return refused_; }

  /// Wall-clock seconds since the run started.
  double wallSeconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

  /// Runs to the end; returns "ok" or the line that ended the run.
  std::string Run() {
    // Resets `start_` as well, so the reported seconds count from the loop. The value it got at
    // construction serves a run that Open stops before this point.
    const Clock::time_point start = start_ = Clock::now();
    Clock::time_point last = start;
    if (options_.fast) {
      // Simulated time still gets a deadline on the real clock, the same one the loop below
      // checks.
      world_.time().Simulate(kSimulatedEpochMs, start + std::chrono::duration_cast<Clock::duration>(
                                                            std::chrono::duration<double>(options_.seconds)));
    }
    for (;;) {
      // The bound is measured in wall time even with --fast. It is tested between frames, so a
      // frame under way is finished first and the run can last slightly longer.
      if (std::chrono::duration<double>(Clock::now() - start).count() > options_.seconds) return OutOfTime();
      world_.Tick(NextDelta(last));
      std::string end = AfterFrame();
      // Called even when the frame has already ended the run, so the pictures get the last frame
      // too. If both have something to say, the frame's own line wins.
      std::string shown = pictures_.AfterFrame();
      if (end.empty()) end = shown;
      if (!end.empty()) return end;
    }
  }

 private:
  /// The clock step of the next frame; `last` is when the previous one began. Simulated time
  /// steps evenly: a frame waits within itself for the network and the video decoders.
  double NextDelta(Clock::time_point& last) const {
    // Returns without sleeping and leaves `last` alone, so in simulated time frames follow one
    // another as fast as they compute.
    if (options_.fast) return kFrameSeconds;
    // Sleeps until 1/60 s after the previous frame began, so the work of that frame counts. After
    // 5 ms of work it waits about 11.7 ms; after 40 ms it does not wait, and the step becomes
    // about 0.04 s.
    std::this_thread::sleep_until(last + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(kFrameSeconds)));
    const Clock::time_point now = Clock::now();
    const double delta = std::chrono::duration<double>(now - last).count();
    // Counting from the actual time, not from the planned one, means a slow frame is followed by
    // normal ones and not by a burst to catch up.
    last = now;
    return delta;
  }

  // Running out of time is not a failure in itself. A loaded run with no goal left open, such as
  // the plain default run, ends with "ok" here; the tests go from the earliest goal to the latest,
  // so the message names the first one missed.
  std::string OutOfTime() const {
    const std::string bound = std::to_string(static_cast<int>(options_.seconds)) + " s";
    if (!watcher_.loaded()) return "the floor did not load within " + bound + " (last: " + timeline_.last() + ")";
    if (options_.untilLocated && !Located()) {
      return "--until located: no location fix within " + bound + " (last: " + timeline_.last() + ")";
    }
    // `next_` counts from 0 and the message from 1, so a run stuck with `next_` at 2 reports step
    // 3.
    if (next_ < steps_.size()) return "the scenario did not finish within " + bound + " (at step " + std::to_string(next_ + 1) + ")";
    return "ok";
  }

  /// The phone's true pose once the user holds it.
  std::optional<ARPose> PhonePose() const {
    // Before the user is attached there is neither a body nor a start time for the walk, so there
    // is no pose to give.
    if (!user_.attached()) return std::nullopt;
    return TruePose();
  }

  // The order matters: the user is attached and moved along the walk before the positioning runs,
  // so the positioning works with this frame's pose. The scenario comes last, and what a step
  // changes, such as `locating_`, reaches the positioning in the next frame.
  std::string AfterFrame() {
    // A scan that cannot go on ends the run at once instead of at the end, when the frames would
    // be missing.
    if (scan_ && !scan_->error().empty()) return scan_->error();
    user_.FollowWithCamera();
    watcher_.AfterFrame();
    media_.AfterFrame();
    panels_.AfterFrame();
    if (!watcher_.fatal().empty()) return watcher_.fatal();
    if (std::string error = AttachUser(); !error.empty()) return error;
    SimulateFixes();
    FollowWalk();
    if (positioning_) {
      // Passed on each frame because scenario steps can change `locating_` through their context.
      positioning_->SetTracking(locating_);
      positioning_->AfterFrame();
    }
    // Stands before the loading test and the scenario, so with --until located the first fix ends
    // the run even if steps remain.
    if (options_.untilLocated && Located()) return "ok";
    if (!watcher_.loaded()) return {};
    // At most one step is advanced per frame. Once the last is done, `next_` equals the size and
    // later frames reach the lines below.
    if (next_ < steps_.size()) return AdvanceScenario();
    Tour();
    // Until the first fix, or the bound, which is then a failure.
    if (options_.untilLocated) return {};
    // A scenario is run to its end even with --until loaded, because the steps are handled above
    // this line.
    if (options_.untilLoaded || !steps_.empty()) return "ok";
    // With no scenario file and no goal the run goes on until the time bound or until the pictures
    // end it, with Tour keeping the user moving.
    if (options_.scenarioFile.empty()) return {};
    timeline_.Add("the scenario has no steps: the run ends once loaded");
    return "ok";
  }

  /// A walk that leaves the floor by far is a broken file, not a walk to follow.
  std::string CheckWalk() const {
    // The floor has to be present to compare with, so the check waits for AttachUser and cannot
    // happen when the file is read. No walk or no floor means nothing to complain about.
    GameObject* floor = GlobalDataTools::Instance().modleMapMgr.Get();
    if (!walk_ || !floor) return {};
    const Bounds bounds = RendererBounds(*floor);
    const Vec3 margin(kWalkMarginMetres);
    // Gives the first position outside the widened box, with its line in the file for the message.
    const auto stray = walk_->FirstOutside(bounds.min() - margin, bounds.max() + margin);
    if (!stray) return {};
    char text[256];
    std::snprintf(text, sizeof text,
                  " line %d: the position (%g, %g, %g) lies more than %g m outside the floor (x %.1f to %.1f, y %.1f to "
                  "%.1f, z %.1f to %.1f)",
                  stray->line, stray->position.x, stray->position.y, stray->position.z, kWalkMarginMetres,
                  bounds.min().x, bounds.max().x, bounds.min().y, bounds.max().y, bounds.min().z, bounds.max().z);
    return options_.walkFile + text;
  }

  std::string AttachUser() {
    // Called every frame but acts once: it waits until the test scene is active and does nothing
    // after the user is attached.
    if (user_.attached() || world_.activeSceneIndex() != SelectScene::kDesktopTestScene) return {};
    // The walk is checked before the user is placed, so a walk that is refused ends the run before
    // the user appears in the timeline.
    if (std::string error = CheckWalk(); !error.empty()) return error;
    // The option's point is (x, z), with z held in `y`; the height starts at 0.
    const Vec3 start = options_.start ? Vec3(options_.start->x, 0, options_.start->y) : Entrance();
    std::string error;
    if (!user_.Attach(start, error)) return error;
    const Vec3 at = user_.position();
    char text[64];
    std::snprintf(text, sizeof text, "the user stands at (%.1f, %.1f)", at.x, at.z);
    timeline_.Add(text);
    // The recorded walk starts now and not at the start of the run. If the user is attached at 12
    // s, the pose at 15 s is the walk's pose at 3 s.
    walkStart_ = world_.time().time();
    // Handed over only now, because TruePose needs the user in place and `walkStart_` set.
    if (positioning_) positioning_->Attach([this] { return TruePose(); });
    tourStart_ = at;
    return {};
  }

  /// An accepted fix: the positioning engine's, or the first simulated one.
  bool Located() const {
    // Does not fall back: with the positioning engine present, the game's own flag is not
    // consulted.
    if (positioning_) return positioning_->located();
    const GameMgr* game = GameMgr::Instance();
    return game && game->m_hasLocated;
  }

  /// Where the phone is: on the recorded walk, else at the user's eyes.
  ARPose TruePose() const {
    ARPose pose;
    // With a walk the pose comes from the file alone and not from the user's body, so FollowWalk
    // can move the body to it without feeding back into the pose.
    if (walk_) return walk_->At(world_.time().time() - walkStart_);
    user_.Eyes(pose.position, pose.rotation);
    return pose;
  }

  /// The user's body goes where the recorded walk's phone is.
  void FollowWalk() {
    // Has to run after AttachUser, which both places the user and sets the moment the walk counts
    // from.
    if (!walk_ || !user_.attached()) return;
    const ARPose pose = TruePose();
    user_.Place(pose.position, pose.rotation);
  }

  /// Without a scenario or a recorded walk the phone's owner walks a loop round the hall.
  void Tour() {
    // Corners are offsets from where the user was attached. From (10, 20) the loop goes to (16,
    // 24), (16, 34), (4, 34), (4, 24) and round again.
    static constexpr Vec2 kLoop[] = {{6, 4}, {6, 14}, {-6, 14}, {-6, 4}};
    // Waits for the current leg to end. The test for steps is needed because frames after a
    // finished scenario come through here as well.
    if (!positioning_ || walk_ || !steps_.empty() || !user_.attached() || user_.walking()) return;
    const Vec2 corner = kLoop[tourCorner_++ % std::size(kLoop)];
    std::string error;
    // The corner counter has already moved on, so a corner that cannot be walked to is not tried
    // again until the next round. The error is dropped, as the tour is not a goal of the run.
    user_.WalkTo(tourStart_ + Vec3(corner.x, 0, corner.y), 0.2f, error);
  }

  /// The phone's positioning simulated: a fix every second.
  void SimulateFixes() {
    GameMgr* game = GameMgr::Instance();
    const double now = world_.time().time();
    // `nextFix_` starts at 0, so the first fix comes in the first frame in which the user is
    // attached, the game exists and locating is on.
    if (positioning_ || !locating_ || !user_.attached() || !game || now < nextFix_) return;
    // Counted from this frame's time. After a fix at 5.01 s the next is given by the first frame
    // at or after 6.01 s.
    nextFix_ = now + 1;
    game->MapLocateSucceed();
    // The simulated fix is the user's true pose.
    if (!simulated_.located) simulated_.firstFixSeconds = now;
    simulated_.located = true;
    // Read after MapLocateSucceed, so the maximum takes in the state that this fix leaves behind.
    simulated_.signalMax = std::max(simulated_.signalMax, game->signalIndex);
    ++simulated_.fixes;
  }

  // The caller makes sure that `next_` is in range. A step may take many frames: it is announced
  // once and then advanced once a frame until it is done or fails.
  std::string AdvanceScenario() {
    ScenarioStep& step = *steps_[next_];
    if (!stepAnnounced_) {
      timeline_.Add("step " + std::to_string(next_ + 1) + "/" + std::to_string(steps_.size()) + ": " + step.Describe());
      stepAnnounced_ = true;
    }
    // The context gives the step direct access to the user, the `locating_` switch and the
    // `games_` array, so its changes are made on the session itself.
    ScenarioContext context{world_, user_, locating_, games_, &timeline_};
    std::string error;
    switch (step.Advance(context, error)) {
      case StepState::Running: return {};
      // The text is never empty, so it ends the run even if the step gave no reason.
      case StepState::Failed: return "step " + std::to_string(next_ + 1) + " (" + step.Describe() + "): " + error;
      case StepState::Done: break;
    }
    ++next_;
    stepAnnounced_ = false;
    if (next_ == steps_.size()) timeline_.Add("scenario done");
    // Empty even after the last step: the end of the run is decided by AfterFrame in the next
    // frame.
    return {};
  }

  // Options and world are held by reference, so both have to outlive the session.
  const DesktopOptions& options_;
  World& world_;
  // Members are built in the order they are declared here, whatever the constructor's list says.
  // The timeline stands before the records and watchers that take it.
  Timeline timeline_;
  RefusedRecord refused_;
  LoadWatcher watcher_;
  MediaWatcher media_;
  GrantRecord grants_;
  std::string rendererWhy_;
  std::unique_ptr<Renderer> renderer_;
  FloorView floor_;
  std::unique_ptr<PhoneCamera> camera_;
  std::unique_ptr<ScanRecorder> scan_;
  // Has to stay below the renderer, its reason and the floor view, which it takes when built. Its
  // pose callback uses `user_`, declared further down, and may be called only once the session is
  // complete.
  RunPictures pictures_;
  PanelRecord panels_;
  SimulatedUser user_;
  std::vector<std::unique_ptr<ScenarioStep>> steps_;
  size_t next_ = 0;
  bool stepAnnounced_ = false;
  bool locating_ = true;
  double nextFix_ = 0;
  JsonValue games_ = JsonValue::MakeArray();
  // Declared after `camera_`, whose pointer it holds, so it is destroyed first.
  std::unique_ptr<PhonePositioning> positioning_;
  LocateSummary simulated_;
  std::optional<PoseFileWalk> walk_;
  double walkStart_ = 0;
  Vec3 tourStart_{0};
  size_t tourCorner_ = 0;
  Clock::time_point start_ = Clock::now();
};

// Also runs when the outcome is a failure, so a failed run still leaves its report, pictures and
// scan behind.
int Finish(Session& session, const DesktopOptions& options, const std::string& outcome, JsonValue wall) {
  int status = outcome == "ok" ? 0 : 1;
  if (status != 0) std::fprintf(stderr, "pelorin-desktop: %s\n", Printable(outcome).c_str());
  JsonValue report = BuildReport(session.loaded(), session.timeline(), outcome, session.grants(), session.games(),
                                 session.locateSummary());
  session.panels().AddTo(report);
  session.refused().AddTo(report);
  wall.Set("seconds", session.wallSeconds());
  // Both entries are evaluated, left to right, before the loop begins, so the scan is finished
  // even when the pictures failed and both errors are printed.
  for (const std::string& error : {session.pictures().Finish(report, wall), session.FinishScan(report)}) {
    if (error.empty()) continue;
    std::fprintf(stderr, "pelorin-desktop: %s\n", error.c_str());
    status = 1;
  }
  // Stored only after the pictures are finished, because they may still add to `wall`, which is
  // moved away here.
  report.Set("wall", std::move(wall));
  if (!options.reportFile.empty()) {
    std::string error;
    // A report that cannot be written turns a good run into status 1.
    if (!WriteReport(options.reportFile, report, error)) {
      std::fprintf(stderr, "pelorin-desktop: %s\n", error.c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace

// Returns 2 for input files that do not read and 1 for what goes wrong in setting up or running.
int RunDesktop(const DesktopOptions& options, const fs::path& exeDir) {
  std::string error;
  std::vector<std::unique_ptr<ScenarioStep>> steps;
  if (!options.scenarioFile.empty()) {
    // Read before a folder is made or a server started, so a bad scenario file leaves nothing
    // behind.
    steps = LoadScenario(options.scenarioFile, error);
    // The error decides and not the list: a scenario without steps is accepted and handled later
    // by the session.
    if (!error.empty()) {
      std::fprintf(stderr, "pelorin-desktop: %s\n", error.c_str());
      return 2;
    }
  }
  RunFolder folder;
  // The default lies beside the program's folder: for a program in /opt/pelorin/bin it is
  // /opt/pelorin/data.
  const fs::path data = options.dataDir.empty() ? exeDir.parent_path() / "data" : fs::path(options.dataDir);
  // The data is linked only if the folder could be made, and one message serves for either
  // failure.
  if (!folder.Make(options.runDir, error) || !folder.LinkData(data, options.cacheDir, error)) {
    std::fprintf(stderr, "pelorin-desktop: %s\n", error.c_str());
    return 1;
  }
  const fs::path logPath = folder.logPath();
  // The module's log lines go to a file so the timeline stays readable.
  LogFile log(logPath.string(), folder.continued() ? "a" : "w");
  // A default port that is taken (another run holds it) gives way to a free one, so that runs
  // share a machine; a port asked for does not.
  std::string retryError;
  bool backendMoved = false;
  // Declared before the world and the session and so destroyed after them: the backend keeps
  // running for as long as they exist.
  InProcessBackend backend;
  std::string backendUrl = options.backendUrl;
  if (backendUrl.empty()) {
    // With 17101 taken and no --port, the first start fails, the second takes a free port and
    // `backendMoved` becomes true. The second try writes to `retryError`, so the message below
    // keeps the reason why the port asked for failed.
    if (!backend.Start(exeDir, folder.backendDb(), options.port, error) &&
        !(backendMoved = !options.portGiven && backend.Start(exeDir, folder.backendDb(), 0, retryError))) {
      std::fprintf(stderr, "pelorin-desktop: cannot start the backend on 127.0.0.1:%d: %s\n", options.port, error.c_str());
      return 1;
    }
    backendUrl = backend.url();
  }
  InProcessVps vps;
  const bool positioning = options.positioning == DesktopOptions::Positioning::Vps;
  std::string rendererWhy;
  std::unique_ptr<Renderer> renderer = MakeRenderer(options, rendererWhy);
  // Chosen while the renderer is still held here, because whether there is one bears on the
  // choice; it is moved into the session later.
  const LocaliserChoice localiser = ChooseLocaliser(options, renderer != nullptr, rendererWhy, exeDir);
  std::string vpsHost = options.vps.host;
  std::array<int, 3> vpsPorts = options.vps.ports;
  // Any option that says something about the in-process ports rules out the move to free ones.
  const bool vpsDefaults = !options.vps.baseGiven && !options.vps.portsGiven && !options.vps.inProcessGiven;
  bool vpsMoved = false;
  if (positioning && vpsHost.empty()) {
    // Tested only when the server runs in-process, since a server elsewhere uses its own
    // localiser.
    if (!localiser.error.empty()) {
      std::fprintf(stderr, "pelorin-desktop: %s\n", localiser.error.c_str());
      return 1;
    }
    // The map folder goes along only for the visual localiser.
    const std::string maps = localiser.kind == "visual" ? localiser.mapsDir : "";
    if (!vps.Start(vpsPorts, maps, error) && !(vpsMoved = vpsDefaults && vps.Start({0, 0, 0}, maps, retryError))) {
      std::fprintf(stderr, "pelorin-desktop: cannot start pelorin-vps on 127.0.0.1:%d, %d and %d: %s\n", vpsPorts[0],
                   vpsPorts[1], vpsPorts[2], error.c_str());
      return 1;
    }
    vpsHost = "127.0.0.1";
    // Read back from the server, as the ports asked for may have been 0 or replaced by free ones.
    vpsPorts = {vps.server()->port(), vps.server()->mapIdPort(), vps.server()->logPort()};
  }
  World world(Folders(folder));
  PelorinSettings settings = PelorinSettings::Current();
  // The settings have to name the servers before the scene is loaded, and the servers had to be
  // started first for their addresses to be known.
  settings.debugServerUrl = backendUrl;
  // As a host app would: the front-ends hand these to the positioning package.
  if (positioning) SetVpsAddresses(vpsHost, vpsPorts, settings);
  PelorinSettings::Set(settings);
  ModuleStart start;
  start.runAtWindow = true;
  start.testData = kDesktopTestData;
  // In simulated time the slice is endless, so no amount of elapsed time can reach its limit.
  if (options.fast) start.placementSliceSeconds = std::numeric_limits<double>::infinity();
  RegisterModuleScenes(start);
  world.LoadScene(SelectScene::kMainScene);

  // Seeded before the session is built, so draws from here on start from the same state for the
  // same --seed.
  Random::InitState(options.seed);
  // `steps` and `renderer` are moved away and must not be used below this line. The server pointer
  // is null when --vps names another host.
  Session session(options, folder, world, backendUrl, std::move(steps), std::move(renderer), rendererWhy, vps.server(),
                  localiser.kind);
  if (!options.walkFile.empty() && !session.UseWalk(options.walkFile, error)) {
    std::fprintf(stderr, "pelorin-desktop: %s\n", error.c_str());
    // The world exists by now, so this early return has to shut it down, which the earlier ones
    // did not need.
    world.Shutdown();
    return 2;
  }
  JsonValue wall = JsonValue::MakeObject();
  wall.Set("runDir", folder.path().string());
  wall.Set("backend", backendUrl);
  wall.Set("moduleLog", logPath.string());
  session.timeline().Note("run folder " + folder.path().string() +
                          (folder.continued() ? " (gone on with: the state, cache, database and log of the runs before; kept)"
                                              : " (the module's data, cache, state and log; kept)"));
  // Names the port that was asked for, as `backendUrl` already holds the new one: for example ",
  // 17101 being taken".
  const std::string backendTaken = backendMoved ? ", " + std::to_string(options.port) + " being taken" : "";
  session.timeline().Note("backend " + backendUrl +
                          (options.backendUrl.empty() ? " (in-process stand-in" + backendTaken + ")" : "") +
                          "; module log " + logPath.string());
  if (positioning) {
    const std::string url = "http://" + vpsHost + ":" + std::to_string(vpsPorts[0]);
    wall.Set("positioning", url);
    // `vpsPorts` was overwritten with the real ports, so the ones asked for are taken from the
    // options again.
    const std::array<int, 3>& asked = options.vps.ports;
    const std::string taken = vpsMoved ? ", " + std::to_string(asked[0]) + ", " + std::to_string(asked[1]) + " or " +
                                             std::to_string(asked[2]) + " being taken"
                                       : "";
    session.timeline().Note("positioning " + url +
                            (vps.server() ? " (in-process pelorin-vps" + taken + ", the " + localiser.kind +
                                                " localiser: " + localiser.why + ")"
                                          : ""));
  }
  std::string outcome = session.Open();
  // Skipped when Open gives a reason to stop; that reason is then the outcome and goes into the
  // report like any other.
  if (outcome.empty()) outcome = session.Run();
  const int status = Finish(session, options, outcome, std::move(wall));
  // Comes after Finish, which still reads the session, and the session's parts hold references to
  // the world.
  world.Shutdown();
  return status;
}

}  // namespace pel::desktop
