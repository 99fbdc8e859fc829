/*
 * Turns clock readings into video frame numbers and queues the writing on a worker. next_ is the
 * first frame number not yet queued, and failed_ carries a write failure back to later calls.
 * Finish and frameCount wait for the worker before they touch the writer it uses.
 */
#include "engine/media/VideoRecorder.h"

#include <algorithm>
#include <cmath>

namespace pel {

VideoRecorder::VideoRecorder(std::unique_ptr<VideoWriter> writer, int fps) : writer_(std::move(writer)), fps_(std::max(fps, 1)) {}

VideoRecorder::~VideoRecorder() { worker_.Wait(); }

long long VideoRecorder::FrameAt(double clockSeconds) const {
  // A frame is due once the clock reaches its time (with a margin for rounding of the clock).
  return static_cast<long long>(std::floor(clockSeconds * fps_ + 1e-6));
}

bool VideoRecorder::Due(double clockSeconds) const { return FrameAt(clockSeconds) >= next_; }

bool VideoRecorder::Capture(double clockSeconds, const Texture& screen) {
  if (!writer_) return false;
  const long long due = FrameAt(clockSeconds);
  if (next_ <= due) {
    // At 30 fps with next_ at 3, a clock of 0.2 s makes 6 due: frames 3 to 6 get this picture and
    // next_ becomes 7.
    const long long repeats = due - next_ + 1;
    next_ = due + 1;
    auto copy = std::make_shared<Texture>(screen);
    worker_.Post([this, copy, repeats] {
      for (long long i = 0; i < repeats && !failed_; ++i) failed_ = !writer_->AddFrame(*copy);
    });
  }
  return !failed_;
}

bool VideoRecorder::Finish(std::string* error) {
  worker_.Wait();
  if (writer_ && failed_) {
    // The writer is finished even after a failed frame, but the result stays a failure.
    writer_->Finish(nullptr);
    if (error) *error = "a frame could not be written";
    return false;
  }
  if (writer_) return writer_->Finish(error);
  if (error) *error = "no video was started";
  return false;
}

int VideoRecorder::frameCount() {
  worker_.Wait();
  return writer_ ? writer_->frameCount() : 0;
}

}  // namespace pel
