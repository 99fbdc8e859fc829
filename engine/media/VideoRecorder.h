#pragma once
// A video of a run at a fixed rate of simulated time: after each frame the program hands over
// the frame clock and the screen, and the recorder writes the screen once for every video frame
// time it has passed (a long frame repeats the picture, short frames are skipped), so a minute of
// simulated time is a minute of video however the frames were stepped. Frames are encoded on a
// worker thread, in order; the frame loop only copies the screen.
#include <atomic>
#include <memory>
#include <string>

#include "engine/core/OrderedWorker.h"
#include "engine/media/VideoWriter.h"

namespace pel {

class VideoRecorder {
 public:
  /// Records into `writer` at its frame rate `fps`; a null writer records nothing (every call fails).
  VideoRecorder(std::unique_ptr<VideoWriter> writer, int fps);
  ~VideoRecorder();
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  /// Writes `screen` (copied at once) for each video frame due by `clockSeconds` (the first at
  /// 0); false once an earlier frame failed to write.
  bool Capture(double clockSeconds, const Texture& screen);
  /// True when a Capture at `clockSeconds` would write a frame: a screen that is not due need not
  /// be drawn.
  bool Due(double clockSeconds) const;
  /// Waits for the frames being written, then finishes the file; false with `error` set on failure.
  bool Finish(std::string* error = nullptr);
  /// Frames written, once those being written are done.
  int frameCount();

 private:
  std::unique_ptr<VideoWriter> writer_;
  int fps_;
  /// The video frame due by `clockSeconds`.
  long long FrameAt(double clockSeconds) const;
  long long next_ = 0;
  std::atomic<bool> failed_{false};
  /// Last, so it ends (writing what is queued) before the writer goes.
  OrderedWorker worker_;
};

}  // namespace pel
