/*
 * Fetches a GIF, decodes it into frames and plays them on the MeshRenderer of its object. Init
 * starts the fetch, Loaded takes the result and shows the first frame, and Update advances by the
 * world's clock while the state is Playing. All frames go through one texture whose pixels are
 * replaced, so the material is set once per load.
 */
#include "engine/media/GifPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/media/MediaSource.h"
#include "engine/render/MeshRenderer.h"

namespace pel {

// Copies the settings and callbacks but no frames or play state, so the clone needs its own Init.
std::shared_ptr<Component> GifPlayer::Clone() const {
  auto copy = std::make_shared<GifPlayer>();
  copy->SetEnabled(enabled());
  copy->fileName = fileName;
  copy->loop = loop;
  copy->onReady = onReady;
  copy->onError = onError;
  return copy;
}

void GifPlayer::Init() {
  if (state_ != State::None && state_ != State::Error && loadedName_ == fileName) return;
  loadedName_ = fileName;
  state_ = State::Loading;
  // A newer Init raises the number, so a late answer for an earlier file is dropped.
  int generation = ++generation_;
  Ref<GifPlayer> self(this);
  FetchMedia(World::Get(), fileName, [self, generation](bool ok, std::string bytes, const std::string& error) {
    GifPlayer* player = self.Get();
    if (!player || player->generation_ != generation) return;
    player->Loaded(ok, bytes, error);
  });
}

void GifPlayer::Loaded(bool ok, const std::string& bytes, const std::string& error) {
  std::string why = error;
  std::optional<GifAnimation> animation;
  if (ok) animation = DecodeGif(bytes, &why);
  if (!animation) {
    state_ = State::Error;
    error_ = why;
    Debug::LogWarning("GIF " + fileName + " not loaded: " + why);
    if (onError) onError(why);
    return;
  }
  animation_ = std::move(*animation);
  error_.clear();
  texture_ = std::make_shared<Texture>();
  texture_->name = fileName;
  texture_->width = animation_.width;
  texture_->height = animation_.height;
  loopsDone_ = 0;
  // Needs animation_ and texture_ in place.
  Show(0);
  ShowOnRenderer();
  // Set before onReady runs, so the callback can already call Play or Pause.
  state_ = playWhenReady_ ? State::Playing : State::Ready;
  if (onReady) onReady(animation_.width, animation_.height);
}

void GifPlayer::ShowOnRenderer() {
  auto* renderer = GetComponent<MeshRenderer>();
  if (!renderer) return;
  // A copy of the material, so other renderers sharing the original keep their picture.
  auto own = renderer->material() ? std::make_shared<Material>(*renderer->material()) : std::make_shared<Material>();
  own->SetMainTexture(texture_);
  renderer->SetMaterial(own);
}

void GifPlayer::Play() {
  if (state_ == State::Ready || state_ == State::Paused) {
    state_ = State::Playing;
  } else if (state_ == State::None || state_ == State::Loading) {
    // Remembered until Pause or Stop; Loaded then starts playing at once.
    playWhenReady_ = true;
  }
}

void GifPlayer::Pause() {
  playWhenReady_ = false;
  if (state_ == State::Playing) state_ = State::Paused;
}

void GifPlayer::Stop() {
  playWhenReady_ = false;
  if (state_ != State::Playing && state_ != State::Paused) return;
  state_ = State::Ready;
  loopsDone_ = 0;
  Show(0);
}

void GifPlayer::Show(int index) {
  frameIndex_ = index;
  frameMicros_ = 0;
  texture_->pixels = animation_.frames[static_cast<size_t>(index)].pixels;
  texture_->MarkChanged();
}

void GifPlayer::Update() {
  if (state_ != State::Playing || animation_.frames.size() < 2) return;
  // Whole microseconds, like the frame clock, so a frame ends on exactly the frame it should.
  auto delay = [this](int index) {
    // At least 1, as a zero delay would never use up `elapsed` and the loop below would not end.
    return std::max<int64_t>(1, std::llround(animation_.frames[static_cast<size_t>(index)].delaySeconds * 1e6));
  };
  int64_t elapsed = frameMicros_ + World::Get().time().deltaMicros();
  int index = frameIndex_;
  // A long tick can pass several frames. With 100000 per frame, 90000 held and a tick of 16667,
  // one frame passes and 6667 carries over.
  while (elapsed >= delay(index)) {
    elapsed -= delay(index);
    if (++index == frameCount()) {
      ++loopsDone_;
      // The file's own loop count matters only when `loop` is off; a count of 0 repeats for ever.
      if (!loop && animation_.loopCount > 0 && loopsDone_ >= animation_.loopCount) {
        state_ = State::Ready;
        return;
      }
      index = 0;
    }
  }
  if (index != frameIndex_) Show(index);
  // Must follow Show, which resets it to zero.
  frameMicros_ = elapsed;
}

}  // namespace pel
