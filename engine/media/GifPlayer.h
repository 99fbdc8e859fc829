#pragma once
// The animated-picture player: loads a GIF from a file or an address and shows its frames in a
// texture, each for its own delay, advancing with the frame clock.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/media/GifDecoder.h"
#include "engine/render/Texture.h"

namespace pel {

class GifPlayer : public Behaviour<GifPlayer> {
 public:
  enum class State { None, Loading, Ready, Playing, Paused, Error };

  /// What to load: an "http(s)://" address, a "file://" address or a path.
  std::string fileName;
  /// Plays for ever when set; otherwise as often as the GIF itself says.
  bool loop = true;
  /// Called on the main loop once the GIF is decoded, with its size in pixels.
  std::function<void(int width, int height)> onReady;
  /// Called on the main loop when the GIF cannot be fetched or decoded.
  std::function<void(const std::string& error)> onError;

  /// Loads `fileName` unless it is already loaded or loading; a local file is ready (or has
  /// failed) before this returns, a download when it ends.
  void Init();
  /// Plays from the current frame; asked before the GIF is ready, it starts once ready.
  void Play();
  /// Holds the current frame.
  void Pause();
  /// Back to the first frame, not playing.
  void Stop();

  State state() const { return state_; }
  /// Why the GIF could not be fetched or decoded (state Error); empty otherwise.
  const std::string& error() const { return error_; }
  int width() const { return animation_.width; }
  int height() const { return animation_.height; }
  int frameCount() const { return static_cast<int>(animation_.frames.size()); }
  /// Index of the frame shown; 0 until the GIF plays on.
  int frameIndex() const { return frameIndex_; }
  /// The frame shown (null before the GIF is ready); updated in place as frames change. When the
  /// object carries a MeshRenderer, its first material gets a copy of its own showing it.
  const std::shared_ptr<Texture>& texture() const { return texture_; }

  void Update() override;
  std::shared_ptr<Component> Clone() const override;

 private:
  void Loaded(bool ok, const std::string& bytes, const std::string& error);
  void Show(int index);
  void ShowOnRenderer();

  State state_ = State::None;
  std::string error_;
  std::string loadedName_;
  int generation_ = 0;
  bool playWhenReady_ = false;
  GifAnimation animation_;
  std::shared_ptr<Texture> texture_;
  int frameIndex_ = 0;
  int loopsDone_ = 0;
  int64_t frameMicros_ = 0;
};

}  // namespace pel
