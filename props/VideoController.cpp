/*
 * Swaps one surface's texture between a cover picture and the player's frames. Init finds the
 * surface and its player and loads the cover; EnterPropArea starts a prepare whose callback plays
 * the video; Update watches the frame count and makes the swap; ExitPropArea undoes it. isStarted
 * tells which picture is up, and both Update and the cover's load callback depend on it.
 */
#include "props/VideoController.h"

#include "content/ResourceManager.h"
#include "core/GlobalDataTools.h"
#include "engine/core/Debug.h"
#include "props/PictureSurface.h"

namespace pel {

void VideoController::Init(const std::string& url) {
  Debug::LogError("________初始视频数据");
  videoUrl = url;
  GameObject* surface = FirstChildAt(transform(), 2);
  raw = Ref<RawImage>(surface ? PictureSurface(*surface) : nullptr);
  videoPlayer = Ref<VideoPlayer>(surface ? surface->GetComponent<VideoPlayer>() : nullptr);
  if (!videoPlayer) Debug::LogError("VideoController: no video player on the surface of " + gameObject()->name());
  Ref<VideoController> self(this);
  ResourceManager::Instance()->LoadImage(propIcon, [self](std::shared_ptr<Texture> picture) {
    // The load can finish after this component is gone, so the Ref is tested first; a cover that
    // is already set stays.
    if (!self || self->defaultTex_) return;
    self->defaultTex_ = picture ? std::move(picture) : GlobalDataTools::Instance().DefaultTexture();
    // A cover that arrives while the video is showing is only stored; ExitPropArea puts it up
    // later.
    if (!self->isStarted) self->ShowCover();
  });
}

void VideoController::EnterPropArea() {
  AdvertiseController::EnterPropArea();
  isStarted = false;
  VideoPlayer* player = videoPlayer.Get();
  if (!player) return;
  Debug::LogError("________开始加载视频");
  player->url = videoUrl;
  player->isLooping = true;
  // Two entries without an exit between them would otherwise leave two callbacks, each calling
  // Play.
  StopListening();
  prepareListener_ = player->prepareCompleted.Add([](VideoPlayer& prepared) {
    prepared.Play();
    Debug::LogError("________视频准备完成");
  });
  player->Prepare();
}

void VideoController::Update() {
  VideoPlayer* player = videoPlayer.Get();
  // Frames 0 and 1 leave the cover up; from frame 2 the swap happens, once per visit because
  // isStarted then ends this method early.
  if (isStarted || !player || !player->isPlaying() || player->frame() < kFirstShownFrame) return;
  if (RawImage* surface = raw.Get()) surface->texture = player->texture();
  isStarted = true;
  Debug::LogError("_______Current: " + std::to_string(player->frame()));
}

void VideoController::ExitPropArea() {
  AdvertiseController::ExitPropArea();
  // Removed first, so that a prepare finishing after the user has left does not start the video.
  // The cover goes back before ReleaseTexture, so the surface no longer points at the player's
  // picture when that is freed.
  StopListening();
  ShowCover();
  isStarted = false;
  // Sleeping has already halted the player; stopping and freeing its frame holds either way.
  if (VideoPlayer* player = videoPlayer.Get()) {
    player->Stop();
    player->ReleaseTexture();
  }
}

void VideoController::StopListening() {
  if (VideoPlayer* player = videoPlayer.Get(); player && prepareListener_) player->prepareCompleted.Remove(prepareListener_);
  prepareListener_ = 0;
}

void VideoController::ShowCover() {
  if (RawImage* surface = raw.Get()) surface->texture = defaultTex_;
}

}  // namespace pel
