#pragma once
// A video being decoded on a thread of its own: the decoder behind VideoPlayer.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pel {

/// Videos wider or higher than this are refused.
inline constexpr int kMaxVideoSide = 4096;

struct VideoInfo {
  int width = 0;
  int height = 0;
  double frameRate = 0;
  int64_t frameCount = 0;
};

struct DecodedFrame {
  /// width * height * 4 bytes, rows from the top.
  std::vector<uint8_t> pixels;
  /// When the frame is due, in seconds from the first frame (growing across loops).
  double seconds = 0;
};

struct VideoDecoding;

struct VideoStream {
  /// Starts decoding `url` at once; frames queue up a few ahead of playback.
  VideoStream(std::string url, bool loop);
  /// Stops decoding and waits for the thread (a blocked network read is interrupted).
  ~VideoStream();
  VideoStream(const VideoStream&) = delete;
  VideoStream& operator=(const VideoStream&) = delete;

  using WallClock = std::chrono::steady_clock;

  /// True once the first frame is decoded; `info` is then filled.
  bool Ready(VideoInfo& info) const;
  /// Waits until the first frame is decoded or decoding has ended or failed, at most until
  /// `giveUpAt`.
  void WaitReady(WallClock::time_point giveUpAt) const;
  /// The latest frame due by `seconds`, dropping the earlier due ones; `taken` grows by the
  /// number of frames taken. False when none is due. With `waitUntil` it first waits (at most
  /// until then) until every frame due by `seconds` is decoded, so what is taken does not depend
  /// on how fast the decoder ran.
  bool TakeDue(double seconds, DecodedFrame& out, int& taken,
               std::optional<WallClock::time_point> waitUntil = std::nullopt);
  /// True with `error` set when the video cannot be opened or decoded.
  bool Failed(std::string& error) const;
  /// True when decoding has ended and every frame was taken.
  bool Finished() const;

 private:
  void Run();
  bool Decode(VideoDecoding& d, int streamIndex);
  bool Push(DecodedFrame frame);
  void Fail(const std::string& why);
  static int Interrupt(void* self);

  const std::string url_;
  const bool loop_;
  mutable std::mutex mutex_;
  std::condition_variable space_;
  /// Signalled when a frame is queued and when decoding ends or fails.
  mutable std::condition_variable frames_;
  std::deque<DecodedFrame> queue_;
  VideoInfo info_;
  bool ready_ = false;
  bool ended_ = false;
  std::string error_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace pel
