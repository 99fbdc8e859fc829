/*
 * Turns the frames of a run into pictures, a video and a window. The first AfterFrame calls Start,
 * which sets up what the options ask for; later frames update the map, pump the window, picture
 * new timeline events and feed the video. Finish takes the last pictures, draws the floor plan,
 * ends the video and copies the screenshots. A null image_ means there is nothing to draw with or
 * for, and screenDrawn_ tells AfterFrame whether a fast run has drawn the current frame.
 */
#include "apps/desktop/RunPictures.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "apps/desktop/Timeline.h"
#include "engine/core/World.h"
#include "engine/media/VideoRecorder.h"
#include "engine/render/DesktopWindow.h"
#include "engine/render/PictureLog.h"
#include "engine/render/Renderer.h"

namespace pel::desktop {
namespace {

constexpr int kVideoFps = 30;
// In bytes, not characters, which is why PictureName has to look for a character's start before it
// cuts.
constexpr size_t kLongestName = 40;

/// An event's picture name: its words before any detail (": ..." or " (...)"), kept short; a
/// step keeps what it does ("step 9/20: tap 领券中心" gives "step-9-tap-领券中心").
std::string PictureName(const std::string& event) {
  // The slash must come before the colon, so that a slash inside the detail does not make an event
  // a numbered step.
  const size_t colon = event.find(": ");
  const size_t of = event.find('/');
  const bool step = event.starts_with("step ") && of < colon && colon != std::string::npos;
  const std::string words = step ? event.substr(0, of) + " " + event.substr(colon + 2) : event;
  // npos is the largest size_t, so min picks the earliest separator present, and with none the
  // whole text stays. "could not place poster (a.png): gone" gives "could not place poster".
  const size_t detail = step ? std::string::npos : std::min({words.find(": "), words.find(" ("), words.find(" http")});
  std::string name = PictureLog::FileSafe(words.substr(0, detail));
  if (name.size() > kLongestName) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so the cut moves back until it stands at
    // the start of a character. With three-byte characters, byte 40 lies inside the one that
    // starts at 39, and the cut becomes 39.
    size_t cut = kLongestName;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name = PictureLog::FileSafe(name.substr(0, cut));
  }
  return name;
}

/// The module's own screenshots (the report's "screenshots", in the run folder `runDir`) copied
/// into the pictures folder, as "screenshot-" + their names; returns the names written, or an
/// error in `error`.
std::vector<std::string> CopyScreenshots(const JsonValue& report, const std::string& runDir, const std::string& folder,
                                         std::string& error) {
  std::vector<std::string> copied;
  const JsonValue* shots = report.Find("screenshots");
  if (!shots || shots->kind() != JsonValue::Kind::Array) return copied;
  for (const JsonValue& shot : shots->items()) {
    if (shot.kind() != JsonValue::Kind::String) continue;
    // A relative name is taken from the run folder; an absolute one replaces it in this join, so a
    // file elsewhere is read where it is.
    const std::filesystem::path from = std::filesystem::path(runDir) / shot.asString();
    const std::string name = "screenshot-" + from.filename().string();
    std::error_code ec;
    std::filesystem::copy_file(from, std::filesystem::path(folder) / name,
                               std::filesystem::copy_options::overwrite_existing, ec);
    // The first failure ends the copying, but the names copied before it are still returned.
    if (ec) {
      error = "cannot copy the screenshot " + from.string() + " into " + folder + ": " + ec.message();
      break;
    }
    copied.push_back(name);
  }
  return copied;
}

}  // namespace

// Options, world, timeline, `why` and floor are kept by reference, so they must outlive this
// object.
RunPictures::RunPictures(const DesktopOptions& options, World& world, Timeline& timeline, Renderer* renderer,
                         const std::string& why, FloorView& floor, std::function<std::optional<ARPose>()> truth)
    : options_(options), world_(world), timeline_(timeline), renderer_(renderer), why_(why), floor_(floor),
      truth_(std::move(truth)) {}

// The hook and the render step both capture `this`, so they have to leave the world before the
// object goes.
RunPictures::~RunPictures() {
  if (imageHook_) world_.RemoveBeforeRenderHook(imageHook_);
  if (ownRenderStep_) world_.SetRenderer({});
}

bool RunPictures::wanted() const { return !options_.picturesDir.empty() || !options_.videoFile.empty() || options_.window; }

std::string RunPictures::AfterFrame() {
  if (!started_) {
    started_ = true;
    if (std::string error = Start(); !error.empty()) return error;
  }
  if (!image_) return {};
  map_.AfterFrame();
  if (window_) {
    // Closing the window ends the run before this frame's events are pictured; they stay pending,
    // and Finish pictures them.
    if (!window_->Pump()) return "ok";
    controls_.Apply(world_.input(), window_->lookDelta(), world_.time().deltaTime());
  }
  if (std::string error = PictureEvents(); !error.empty()) return error;
  // Read after PictureEvents, so a screen drawn for a picture can serve the video too, and cleared
  // here so that it counts for this frame alone.
  const bool drawn = std::exchange(screenDrawn_, false);
  if (!video_ || !video_->Due(world_.time().time())) return {};
  // Nothing is drawn before the first frame after attaching, nor in a fast run but for pictures
  // and by the recording's own render step.
  if (!everyFrame_ && !drawn) return {};
  auto screen = renderer_->ReadScreen();
  if (screen && !video_->Capture(world_.time().time(), *screen)) return "cannot write the video to " + options_.videoFile;
  return {};
}

std::string RunPictures::Start() {
  if (!wanted()) return {};
  if (!renderer_) {
    timeline_.Note("no renderer (" + why_ + "): running without pictures");
    // Not an error: image_ stays null, and AfterFrame and Finish then skip the drawing.
    return {};
  }
  rendererName_ = renderer_->rendererName();
  // A fast run draws just the frames it pictures or records (a window shows every frame).
  everyFrame_ = !options_.fast || options_.window;
  renderer_->Attach(world_, everyFrame_ ? Renderer::ScreenUpdates::EveryFrame : Renderer::ScreenUpdates::OnRead);
  image_ = std::make_unique<CameraImage>(*renderer_, floor_, truth_);
  std::string why;
  if (everyFrame_) imageHook_ = world_.AddBeforeRenderHook(nullptr, [this] { image_->Update(); });
  // A fast recording draws at the render step of the frames the video takes.
  if (!everyFrame_ && !options_.videoFile.empty()) {
    world_.SetRenderer([this] { DrawVideoFrame(); });
    ownRenderStep_ = true;
  }
  if (!options_.picturesDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options_.picturesDir, ec);
    // The folder's existence decides, not the error code of creating it.
    if (!std::filesystem::is_directory(options_.picturesDir)) return "cannot make the pictures folder " + options_.picturesDir;
    pictures_ = std::make_unique<PictureLog>(options_.picturesDir);
  }
  if (!options_.videoFile.empty()) {
    const glm::ivec2 size = renderer_->screenSize();
    auto writer = VideoWriter::Open(options_.videoFile, size.x, size.y, kVideoFps, &why);
    if (!writer) return "cannot write the video to " + options_.videoFile + ": " + why;
    video_ = std::make_unique<VideoRecorder>(std::move(writer), kVideoFps);
  }
  if (options_.window) {
    window_ = DesktopWindow::Open(*renderer_, {"pelorin-desktop", 0.75f * kScreenScale}, &why);
    if (!window_) return "cannot open a window: " + why;
  }
  timeline_.Note("renderer " + rendererName_ + (pictures_ ? "; pictures in " + options_.picturesDir : std::string()));
  return {};
}

/// The screen of a frame the video takes, with the camera image behind it.
void RunPictures::DrawVideoFrame() {
  if (!video_ || !video_->Due(world_.time().time())) return;
  image_->Update();
  renderer_->DrawScreen();
  screenDrawn_ = true;
}

/// One picture for each event the timeline gained, of the screen as it is now.
std::string RunPictures::PictureEvents() {
  // Events gained since the last call share one drawing of the screen, and without new ones
  // nothing is drawn.
  const auto& events = timeline_.events();
  if (!pictures_ || pictured_ == events.size()) return {};
  image_->Update();
  renderer_->DrawScreen();
  screenDrawn_ = true;
  auto screen = renderer_->ReadScreen();
  for (; pictured_ < events.size(); ++pictured_) {
    // On a failure pictured_ is not advanced, so the next call starts again with the same event.
    if (!screen || pictures_->Add(PictureName(events[pictured_].event), *screen).empty()) {
      return "cannot write pictures to " + options_.picturesDir;
    }
  }
  return {};
}

// Keeps the first error and still carries on, so that `wall` gets its entries even when a picture
// or the video failed.
std::string RunPictures::Finish(const JsonValue& report, JsonValue& wall) {
  std::string error;
  if (image_) {
    error = PictureEvents();
    auto plan = pictures_ && error.empty() ? map_.Draw(*renderer_) : nullptr;
    if (plan && pictures_->AddNamed("map.png", *plan).empty()) error = "cannot write the floor plan to " + options_.picturesDir;
    std::string why;
    // The video's Finish is called before the error is tested, so an earlier failure does not
    // leave the video unfinished.
    if (video_ && !video_->Finish(&why) && error.empty()) error = "cannot finish the video " + options_.videoFile + ": " + why;
  }
  if (wanted()) wall.Set("renderer", image_ ? rendererName_ : std::string("no renderer"));
  JsonValue names = JsonValue::MakeArray();
  for (const std::string& name : pictures_ ? pictures_->pictures() : std::vector<std::string>()) names.Push(name);
  if (pictures_ && !pictures_->failures().empty() && error.empty()) {
    // Counted before the screenshots join `names`, which would raise the total: 8 names and 2
    // failures read "2 of 10".
    const std::vector<std::string>& lost = pictures_->failures();
    error = "cannot write " + std::to_string(lost.size()) + " of " + std::to_string(lost.size() + names.items().size()) +
            " pictures to " + options_.picturesDir + " (" + lost.front() + ")";
  }
  if (pictures_) {
    std::string why;
    const JsonValue* runDir = wall.Find("runDir");
    const std::string folder = runDir && runDir->kind() == JsonValue::Kind::String ? runDir->asString() : "";
    for (const std::string& name : CopyScreenshots(report, folder, options_.picturesDir, why)) names.Push(name);
    if (error.empty()) error = why;
  }
  wall.Set("pictures", std::move(names));
  return error;
}

}  // namespace pel::desktop
