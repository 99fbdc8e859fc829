#pragma once
#include <chrono>
#include <cstdint>

namespace pel {

/// The frame clock. The clock counts whole microseconds so that waits compare exactly.
class Time {
 public:
  /// Seconds of frame clock since the world started, as of the current frame.
  double time() const { return static_cast<double>(micros_) / 1e6; }
  int64_t timeMicros() const { return micros_; }
  /// Seconds between the previous frame and this one.
  float deltaTime() const { return deltaTime_; }
  int64_t deltaMicros() const { return deltaMicros_; }
  /// Frames begun so far; the first frame is 1.
  uint64_t frameCount() const { return frameCount_; }
  /// Wall-clock seconds since the world started.
  double realtimeSinceStartup() const;

 private:
  friend class World;
  void Advance(double seconds);

  int64_t micros_ = 0;
  float deltaTime_ = 0;
  int64_t deltaMicros_ = 0;
  uint64_t frameCount_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace pel
