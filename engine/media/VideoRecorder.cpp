#include "engine/media/VideoRecorder.h"

#include <algorithm>
#include <cmath>

namespace pel {

VideoRecorder::VideoRecorder(std::unique_ptr<VideoWriter> writer, int fps) : writer_(std::move(writer)), fps_(std::max(fps, 1)) {}

bool VideoRecorder::Capture(double clockSeconds, const Texture& screen) {
  if (!writer_) return false;
  // A frame is due once the clock reaches its time (with a margin for rounding of the clock).
  auto due = static_cast<long long>(std::floor(clockSeconds * fps_ + 1e-6));
  for (; next_ <= due; ++next_) {
    if (!writer_->AddFrame(screen)) return false;
  }
  return true;
}

bool VideoRecorder::Finish(std::string* error) {
  if (writer_) return writer_->Finish(error);
  if (error) *error = "no video was started";
  return false;
}

}  // namespace pel
