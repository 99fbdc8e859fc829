/*
 * Reads a sound file's name, format and length through FFmpeg, and moves a play position along
 * with the frame clock. A source is playing, paused or stopped: playing_ and paused_ are never
 * both true, because each method that sets one clears the other. time_ grows only in Update while
 * playing_ is set, so a pause keeps it, and Play or Stop sends it back to zero.
 */
#include "engine/media/AudioSource.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/core/World.h"
#include "engine/media/MediaSource.h"

namespace pel {

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
    if (error) *error = why;
    return nullptr;
  };
  std::string local = LocalPathOf(path);
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, ("file:" + local).c_str(), nullptr, nullptr) < 0) return fail("cannot open " + local);
  std::shared_ptr<AudioClip> clip;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index >= 0) {
      const AVStream* stream = format->streams[index];
      clip = std::make_shared<AudioClip>();
      clip->name = local.substr(local.find_last_of('/') + 1);
      clip->channels = stream->codecpar->ch_layout.nb_channels;
      clip->frequency = stream->codecpar->sample_rate;
      // A stream's duration counts ticks of its time base: 441000 ticks of 1/44100 s give 10 s.
      // Without one, the container's duration in AV_TIME_BASE units is used, and 0 means unknown.
      clip->length = stream->duration > 0 ? stream->duration * av_q2d(stream->time_base)
                                          : format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0;
    }
  }
  avformat_close_input(&format);
  return clip ? clip : fail("no sound in " + local);
}

void AudioSource::Play() {
  if (!clip) return;
  playing_ = true;
  paused_ = false;
  time_ = 0;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
}

void AudioSource::Pause() {
  if (!playing_) return;
  playing_ = false;
  paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  playing_ = true;
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
  if (!playing_ || !clip) return;
  time_ += World::Get().time().deltaTime();
  if (time_ < clip->length) return;
  // Subtracting whole lengths keeps the overshoot: at length 2, a position of 4.5 becomes 0.5. A
  // zero length would never leave the loop, so it stops instead.
  if (loop && clip->length > 0) {
    while (time_ >= clip->length) time_ -= clip->length;
  } else {
    Stop();
  }
}

}  // namespace pel
