/*
 * Keeps the frame clock as a running sum of whole microseconds that Advance adds to once a frame,
 * separate from the wall clock.
 */
#include "engine/core/Time.h"

#include <cmath>

namespace pel {

double Time::realtimeSinceStartup() const {
  return std::chrono::duration<double>(WallClock::now() - start_).count();
}

void Time::Simulate(int64_t epochMs, WallClock::time_point giveUpAt) {
  simulated_ = true;
  // Takes off the frame time already run: at 2,000,000 micros, an epochMs of 5000 stores 3000, and
  // epochMillis() adds 2000 back.
  epochMs_ = epochMs - micros_ / 1000;
  giveUpAt_ = giveUpAt;
}

int64_t Time::WallEpochMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Time::Advance(double seconds) {
  if (seconds < 0) seconds = 0;
  deltaMicros_ = std::llround(seconds * 1e6);
  micros_ += deltaMicros_;
  deltaTime_ = static_cast<float>(seconds);
  ++frameCount_;
  if (!simulated_) frameEpochMs_ = WallEpochMillis();
}

}  // namespace pel
