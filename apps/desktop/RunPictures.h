#pragma once
// What a person can see of a run, drawn by the renderer: the AR view as a picture at each event
// of the timeline and the floor plan at the end (--pictures), a video of the run (--video), and
// a window to watch and drive it (--window). Without a GPU context the run goes on without them
// and its timeline says so.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "apps/desktop/CameraImage.h"
#include "apps/desktop/FloorView.h"
#include "apps/desktop/DesktopOptions.h"
#include "apps/desktop/RunMap.h"
#include "apps/desktop/WindowControls.h"
#include "engine/json/JsonValue.h"

namespace pel {
class DesktopWindow;
class PictureLog;
class Renderer;
class VideoRecorder;
class World;
}  // namespace pel

namespace pel::desktop {

class Timeline;

class RunPictures {
 public:
  /// The renderer draws the module's screen (a 1080 x 2340 phone screen, whatever is shown) at
  /// half its size: enough for pictures and cheap enough for every frame of a video.
  static constexpr float kScreenScale = 0.5f;

  /// `renderer` is the run's (null, for the reason `why`, when it has none); the camera image
  /// behind the AR view shows `floor` from where `truth` says the phone is.
  RunPictures(const DesktopOptions& options, World& world, Timeline& timeline, Renderer* renderer, const std::string& why,
              FloorView& floor, std::function<std::optional<ARPose>()> truth);
  ~RunPictures();
  RunPictures(const RunPictures&) = delete;
  RunPictures& operator=(const RunPictures&) = delete;

  /// After each frame: pictures of the frame's new events, the video's frames, the window and
  /// the person's walking. Returns the line that ends the run ("ok" once the window is closed),
  /// or empty.
  std::string AfterFrame();
  /// Writes the last pictures and the floor plan, copies the screenshots `report` lists (in the
  /// run folder `wall` names as "runDir") and finishes the video; sets "renderer" and "pictures"
  /// in `wall` (the report's part that depends on the machine and the options). Returns an error
  /// line, or empty.
  std::string Finish(const JsonValue& report, JsonValue& wall);

 private:
  bool wanted() const;
  std::string Start();
  std::string PictureEvents();
  void DrawVideoFrame();

  const DesktopOptions& options_;
  World& world_;
  Timeline& timeline_;
  Renderer* renderer_;
  const std::string& why_;
  std::string rendererName_;
  FloorView& floor_;
  std::function<std::optional<ARPose>()> truth_;
  std::unique_ptr<CameraImage> image_;
  int imageHook_ = 0;
  /// False in fast runs without a window: the screen is drawn only when pictured or recorded.
  bool everyFrame_ = false;
  bool ownRenderStep_ = false;
  /// The screen was drawn in this frame.
  bool screenDrawn_ = false;
  std::unique_ptr<PictureLog> pictures_;
  std::unique_ptr<VideoRecorder> video_;
  std::unique_ptr<DesktopWindow> window_;
  WindowControls controls_;
  RunMap map_;
  bool started_ = false;
  size_t pictured_ = 0;
};

}  // namespace pel::desktop
