#pragma once
// The video player: plays a video from an address or a file into a texture. Decoding runs on a
// thread of its own a few frames ahead; frames reach the texture on the main loop, timed by the
// frame clock from the moment playback starts.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Texture.h"

namespace pel {

struct VideoStream;

/// Listeners of one event; the id returned by Add removes the listener again.
template <class... Args>
class MediaEvent {
 public:
  int Add(std::function<void(Args...)> listener) {
    listeners_.emplace_back(++lastId_, std::move(listener));
    return lastId_;
  }
  void Remove(int id) { std::erase_if(listeners_, [id](const auto& l) { return l.first == id; }); }
  void RemoveAll() { listeners_.clear(); }
  size_t size() const { return listeners_.size(); }
  /// Calls every listener present when the call starts.
  void Invoke(Args... args) const {
    auto listeners = listeners_;
    for (const auto& l : listeners) l.second(args...);
  }

 private:
  std::vector<std::pair<int, std::function<void(Args...)>>> listeners_;
  int lastId_ = 0;
};

class VideoPlayer : public Component {
 public:
  /// An "http(s)://" or "file://" address, or a file path.
  std::string url;
  bool isLooping = false;
  /// Starts playing when the object becomes active.
  bool playOnAwake = false;

  /// The first frame is decoded and playback can start at once.
  MediaEvent<VideoPlayer&> prepareCompleted;
  /// The video cannot be opened or decoded; the player is stopped.
  MediaEvent<VideoPlayer&, const std::string&> errorReceived;
  /// A video that does not loop has shown its last frame.
  MediaEvent<VideoPlayer&> loopPointReached;

  /// Opens `url` and decodes ahead; prepareCompleted follows (or errorReceived).
  void Prepare();
  /// Plays from the current frame, preparing first when needed.
  void Play();
  void Pause();
  /// Stops playback and decoding; the next Play starts from the first frame.
  void Stop();
  /// Frees the output texture's pixels (a new frame fills it again).
  void ReleaseTexture();

  bool isPrepared() const { return prepared_; }
  bool isPlaying() const { return playing_; }
  /// Index of the frame shown, from 0; -1 before the first one.
  int64_t frame() const { return frame_; }
  /// Frames in the video as its file states them (0 when unknown).
  int64_t frameCount() const { return frameCount_; }
  double frameRate() const { return frameRate_; }
  /// Seconds played since the first frame.
  double time() const { return clock_; }
  int width() const { return width_; }
  int height() const { return height_; }
  /// The frame shown, updated in place; it lives as long as the player.
  const std::shared_ptr<Texture>& texture() const { return texture_; }

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~VideoPlayer() override;
  std::shared_ptr<Component> Clone() const override;

 private:
  void Reset();
  /// Stops and tells the listeners why.
  void Fail(const std::string& error);
  void TakeFrames();

  std::shared_ptr<VideoStream> stream_;
  std::shared_ptr<Texture> texture_ = std::make_shared<Texture>();
  bool prepared_ = false;
  bool playing_ = false;
  bool playWhenPrepared_ = false;
  int64_t frame_ = -1;
  int64_t frameCount_ = 0;
  double frameRate_ = 0;
  double clock_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace pel
