#pragma once
// Writing pictures as a video: an MP4 file of H.264 (MPEG-4 Visual where this machine's FFmpeg
// has no H.264 encoder) at a fixed frame rate, for recordings of a run.
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace pel {

class VideoWriter {
 public:
  /// A video of `width` x `height` (rounded down to even sizes) at `fps` frames per second
  /// written to `path`; null with `error` set when it cannot be started.
  static std::unique_ptr<VideoWriter> Open(const std::string& path, int width, int height, int fps, std::string* error = nullptr);
  /// Finishes the file when Finish was not called.
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  /// Appends `picture` as the next frame, scaled to the video's size; false when encoding fails
  /// (later frames are then refused too).
  bool AddFrame(const Texture& picture);
  /// Writes the end of the file; false with `error` set on failure. Frames added after it are refused.
  bool Finish(std::string* error = nullptr);
  int frameCount() const { return frames_; }
  int width() const;
  int height() const;

 private:
  struct State;
  explicit VideoWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
  int frames_ = 0;
};

}  // namespace pel
