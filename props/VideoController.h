#pragma once
// A video screen: shows its cover until the user comes near, then plays the video from the
// start, looping, while the user stays; leaving stops it and frees its picture buffer.
#include <memory>
#include <string>

#include "engine/media/VideoPlayer.h"
#include "props/AdvertiseController.h"

namespace pel {

class VideoController : public AdvertiseController {
 public:
  /// Frames shown before the surface turns from the cover to the video (the first may be black).
  static constexpr int64_t kFirstShownFrame = 2;

  std::string videoUrl;
  /// The picture surface, the first child of the first child; it carries the player.
  Ref<RawImage> raw;
  /// The cover picture once loaded (the default texture when nothing arrived).
  std::shared_ptr<Texture> defaultTex_;
  Ref<VideoPlayer> videoPlayer;
  /// The surface shows the video rather than the cover.
  bool isStarted = false;

  /// Keeps `url`, takes the surface and its player and shows the cover at propIcon.
  void Init(const std::string& url) override;
  /// Prepares the video and plays it once prepared.
  void EnterPropArea() override;
  /// Sleeps, shows the cover again and stops the video.
  void ExitPropArea() override;
  void Update() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<VideoController>(*this); }

 private:
  void StopListening();
  void ShowCover();

  int prepareListener_ = 0;
};

}  // namespace pel
