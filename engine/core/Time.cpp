/*
 * Advances the frame clock in whole microseconds, taking negative steps as zero, and reads real
 * time from a steady clock.
 */
#include "engine/core/Time.h"

#include <cmath>

namespace pel {

double Time::realtimeSinceStartup() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Time::Advance(double seconds) {
  if (seconds < 0) seconds = 0;
  deltaMicros_ = std::llround(seconds * 1e6);
  micros_ += deltaMicros_;
  deltaTime_ = static_cast<float>(seconds);
  ++frameCount_;
}

}  // namespace pel
