#pragma once
#include <chrono>
#include <cstdint>

namespace pel {

/// The frame clock. The clock counts whole microseconds so that waits compare exactly.
class Time {
 public:
  using WallClock = std::chrono::steady_clock;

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

  /// Simulated time from now on: the date and time of day (epochMillis) start at `epochMs` and
  /// follow the frame clock, and work a frame waits on (network transfers, video decoding) is
  /// waited for within the frame rather than found unfinished, until the wall-clock `giveUpAt`
  /// (a peer that never answers). A run then replays exactly however fast the machine is.
  void Simulate(int64_t epochMs, WallClock::time_point giveUpAt);
  bool simulated() const { return simulated_; }
  /// Whether a frame may still wait for work under way (simulated time, before `giveUpAt`).
  bool MayWait() const { return simulated_ && WallClock::now() < giveUpAt_; }
  WallClock::time_point giveUpAt() const { return giveUpAt_; }
  /// Milliseconds since 1970 (UTC) as of the current frame: the wall clock when the frame began,
  /// or with simulated time its start plus the frame clock. Every call in a frame agrees.
  int64_t epochMillis() const { return simulated_ ? epochMs_ + micros_ / 1000 : frameEpochMs_; }

 private:
  friend class World;
  void Advance(double seconds);

  int64_t micros_ = 0;
  float deltaTime_ = 0;
  int64_t deltaMicros_ = 0;
  uint64_t frameCount_ = 0;
  WallClock::time_point start_ = WallClock::now();
  bool simulated_ = false;
  int64_t epochMs_ = 0;
  int64_t frameEpochMs_ = WallEpochMillis();
  static int64_t WallEpochMillis();
  WallClock::time_point giveUpAt_{};
};

}  // namespace pel
