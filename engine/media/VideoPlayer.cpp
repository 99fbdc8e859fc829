/*
 * Turns a decoding stream into a texture that follows the frame clock. Prepare opens the stream,
 * Update polls it until the first frame is decoded, and from then on TakeFrames moves the latest
 * due picture into the texture. A Play before that point is only remembered, and Update honours it
 * once prepared. Stop, disabling, destruction and failure go through Reset, which drops the
 * stream, so later playback starts over.
 */
#include "engine/media/VideoPlayer.h"

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/media/VideoStream.h"

namespace pel {

VideoPlayer::~VideoPlayer() = default;

std::shared_ptr<Component> VideoPlayer::Clone() const {
  auto copy = std::make_shared<VideoPlayer>();
  copy->SetEnabled(enabled());
  copy->url = url;
  copy->isLooping = isLooping;
  copy->playOnAwake = playOnAwake;
  return copy;
}

void VideoPlayer::Prepare() {
  if (stream_) return;
  if (url.empty()) {
    errorReceived.Invoke(*this, "no video address");
    return;
  }
  stream_ = std::make_shared<VideoStream>(url, isLooping);
}

void VideoPlayer::Play() {
  if (prepared_) {
    playing_ = true;
    return;
  }
  playWhenPrepared_ = true;
  Prepare();
}

void VideoPlayer::Pause() {
  playing_ = false;
  playWhenPrepared_ = false;
}

void VideoPlayer::Stop() { Reset(); }

void VideoPlayer::ReleaseTexture() {
  texture_->pixels.clear();
  texture_->pixels.shrink_to_fit();
}

// Dropping the stream joins its decoding thread; the texture keeps its last picture.
void VideoPlayer::Reset() {
  stream_.reset();
  prepared_ = false;
  playing_ = false;
  playWhenPrepared_ = false;
  frame_ = -1;
  clock_ = 0;
}

void VideoPlayer::OnEnable() {
  if (playOnAwake) Play();
}

void VideoPlayer::OnDisable() { Reset(); }

void VideoPlayer::OnDestroy() { Reset(); }

void VideoPlayer::Update() {
  if (!stream_) return;
  std::string error;
  if (stream_->Failed(error)) return Fail(error);
  const Time& time = World::Get().time();
  if (!prepared_) {
    VideoInfo info;
    // With simulated time the frame waits for the decoder, as it waits for the network.
    if (time.MayWait()) stream_->WaitReady(time.giveUpAt());
    if (stream_->Failed(error)) return Fail(error);
    if (!stream_->Ready(info)) return;
    prepared_ = true;
    width_ = info.width;
    height_ = info.height;
    frameRate_ = info.frameRate;
    frameCount_ = info.frameCount;
    texture_->width = width_;
    texture_->height = height_;
    if (playWhenPrepared_) playing_ = true;
    playWhenPrepared_ = false;
    prepareCompleted.Invoke(*this);
    // A prepareCompleted listener may have called Stop, which leaves no stream to take frames
    // from.
    if (!stream_) return;
  }
  if (!playing_) return;
  // The clock stands at 0 until the first frame is shown, so a slow start skips no frames.
  if (frame_ >= 0) clock_ += time.deltaTime();
  TakeFrames();
}

void VideoPlayer::Fail(const std::string& error) {
  // Reset comes first so that a listener can call Play again and keep the new stream.
  Reset();
  Debug::LogWarning("video " + url + ": " + error);
  errorReceived.Invoke(*this, error);
}

void VideoPlayer::TakeFrames() {
  DecodedFrame latest;
  int taken = 0;
  const Time& time = World::Get().time();
  auto waitUntil = time.MayWait() ? std::optional(time.giveUpAt()) : std::nullopt;
  if (stream_->TakeDue(clock_, latest, taken, waitUntil)) {
    // Dropped frames count too: from -1, three frames taken at once give index 2.
    frame_ += taken;
    texture_->pixels = std::move(latest.pixels);
    texture_->MarkChanged();
  }
  if (!isLooping && stream_->Finished()) {
    playing_ = false;
    loopPointReached.Invoke(*this);
  }
}

}  // namespace pel
