#pragma once
// A video of a run at a fixed rate of simulated time: after each frame the program hands over
// the frame clock and the screen, and the recorder writes the screen once for every video frame
// time it has passed (a long frame repeats the picture, short frames are skipped), so a minute of
// simulated time is a minute of video however the frames were stepped.
#include <memory>
#include <string>

#include "engine/media/VideoWriter.h"

namespace pel {

class VideoRecorder {
 public:
  /// Records into `writer` at its frame rate `fps`; a null writer records nothing (every call fails).
  VideoRecorder(std::unique_ptr<VideoWriter> writer, int fps);

  /// Writes `screen` for each video frame due by `clockSeconds` (the first at 0); false when
  /// writing failed.
  bool Capture(double clockSeconds, const Texture& screen);
  /// Finishes the file; false with `error` set on failure.
  bool Finish(std::string* error = nullptr);
  int frameCount() const { return writer_ ? writer_->frameCount() : 0; }

 private:
  std::unique_ptr<VideoWriter> writer_;
  int fps_;
  long long next_ = 0;
};

}  // namespace pel
