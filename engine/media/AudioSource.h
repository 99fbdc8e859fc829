#pragma once
// Sound: clips with a length, and the source that plays them. Nothing is sent to a sound
// device; playing, stopping and the play position behave as they would with one.
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace pel {

struct AudioClip {
  std::string name;
  /// Seconds.
  double length = 0;
  int channels = 0;
  int frequency = 0;

  /// The clip in the sound file at `path` (or a "file://" address), measured at once; null
  /// with `error` set when it holds no sound.
  static std::shared_ptr<AudioClip> FromFile(const std::string& path, std::string* error = nullptr);
};

class AudioSource : public Behaviour<AudioSource> {
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  bool playOnAwake = false;
  float volume = 1;

  /// Plays `clip` from its start; without a clip nothing happens.
  void Play();
  /// Stops and goes back to the start.
  void Stop();
  /// Holds the play position; Play after Pause starts again from the start, UnPause goes on.
  void Pause();
  void UnPause();
  bool isPlaying() const { return playing_; }
  /// Play position in seconds.
  double time() const { return time_; }

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  bool playing_ = false;
  bool paused_ = false;
  double time_ = 0;
};

}  // namespace pel
