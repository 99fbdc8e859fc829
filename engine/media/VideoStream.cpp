/*
 * Decodes a video with FFmpeg on its own thread and hands timed RGBA pictures over through a short
 * queue. Run opens the source and fills info_, then Decode reads packets, scales each frame to
 * that size and gives it to Push, which blocks while the queue is full. TakeDue empties the queue
 * from the other side and so lets decoding go on. One mutex guards the queue and the flags; space_
 * wakes the decoder, frames_ wakes whoever waits for pictures.
 */
#include "engine/media/VideoStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>

#include "engine/media/MediaSource.h"

namespace pel {
namespace {

// Bounds memory as well as delay: at the largest size a picture takes 4096 * 4096 * 4 bytes, 64
// MiB, so four take 256 MiB.
constexpr size_t kFramesAhead = 4;
/// Bytes the scaler may write past a picture's last row (its widest vectors, twice).
constexpr size_t kScalerSlack = 128;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

/// Owns the FFmpeg objects of one decoding run.
struct VideoDecoding {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* scaler = nullptr;
  ~VideoDecoding() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

VideoStream::VideoStream(std::string url, bool loop) : url_(std::move(url)), loop_(loop) {
  // Failures are reported through the player; the library's own chatter stays quiet.
  av_log_set_level(AV_LOG_FATAL);
  thread_ = std::thread([this] { Run(); });
}

VideoStream::~VideoStream() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that Push cannot check the flag and then fall asleep past the
    // notification.
    stop_ = true;
  }
  space_.notify_all();
  thread_.join();
}

// FFmpeg calls this during blocking operations; a nonzero result aborts them, so the destructor's
// join does not have to sit out a network timeout.
int VideoStream::Interrupt(void* self) {
  auto* stream = static_cast<VideoStream*>(self);
  std::lock_guard lock(stream->mutex_);
  return stream->stop_ ? 1 : 0;
}

bool VideoStream::Ready(VideoInfo& info) const {
  std::lock_guard lock(mutex_);
  if (ready_) info = info_;
  return ready_;
}

void VideoStream::WaitReady(WallClock::time_point giveUpAt) const {
  std::unique_lock lock(mutex_);
  frames_.wait_until(lock, giveUpAt, [this] { return ready_ || ended_ || !error_.empty(); });
}

bool VideoStream::TakeDue(double seconds, DecodedFrame& out, int& taken, std::optional<WallClock::time_point> waitUntil) {
  bool any = false;
  std::unique_lock lock(mutex_);
  for (;;) {
    bool took = false;
    // With frames at 0, 0.04, 0.08 and 0.12 and `seconds` at 0.1, three are taken, `out` ends as
    // the one at 0.08, and the one at 0.12 stays queued.
    while (!queue_.empty() && queue_.front().seconds <= seconds) {
      out = std::move(queue_.front());
      queue_.pop_front();
      ++taken;
      any = took = true;
    }
    // Must come before the wait below: a decoder blocked on a full queue could not deliver the
    // frame being waited for.
    if (took) space_.notify_all();
    // A frame beyond `seconds` in the queue means none due is still to come.
    const bool settled = !queue_.empty() || ended_ || stop_ || !error_.empty();
    if (!waitUntil || settled) break;
    // After a timeout the loop runs once more without a deadline, taking what has arrived by then
    // before it breaks.
    if (frames_.wait_until(lock, *waitUntil) == std::cv_status::timeout) waitUntil.reset();
  }
  return any;
}

bool VideoStream::Failed(std::string& error) const {
  std::lock_guard lock(mutex_);
  error = error_;
  return !error_.empty();
}

bool VideoStream::Finished() const {
  std::lock_guard lock(mutex_);
  return ended_ && queue_.empty();
}

void VideoStream::Fail(const std::string& why) {
  std::lock_guard lock(mutex_);
  // A stop makes interrupted reads fail, which is no error of the video. The text is never left
  // empty because an empty error_ means no failure.
  if (!stop_) error_ = why.empty() ? "video does not decode" : why;
  frames_.notify_all();
}

bool VideoStream::Push(DecodedFrame frame) {
  std::unique_lock lock(mutex_);
  space_.wait(lock, [this] { return stop_ || queue_.size() < kFramesAhead; });
  if (stop_) return false;
  queue_.push_back(std::move(frame));
  // Set together with the first queued frame, so a caller that sees Ready can take a picture at
  // once; info_ was filled before decoding began.
  ready_ = true;
  frames_.notify_all();
  return true;
}

void VideoStream::Run() {
  VideoDecoding d;
  d.format = avformat_alloc_context();
  // The context is allocated by hand so that the callback is in place before the open, which can
  // itself block on the network.
  d.format->interrupt_callback = AVIOInterruptCB{Interrupt, this};
  AVDictionary* options = nullptr;
  av_dict_set(&options, "rw_timeout", "15000000", 0);
  // Addresses come from content: only files and web addresses may be opened, nested ones too.
  av_dict_set(&options, "protocol_whitelist", "file,http,https,tcp,tls", 0);
  // The explicit prefix keeps a colon in a plain path from being read as a protocol: "a:b.mp4"
  // becomes "file:a:b.mp4".
  std::string source = IsRemoteSource(url_) || url_.rfind("file:", 0) == 0 ? url_ : "file:" + url_;
  int code = avformat_open_input(&d.format, source.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (code < 0) {
    // A failed open has already freed the context, so the destructor of `d` must find null here.
    d.format = nullptr;
    return Fail("cannot open " + url_ + ": " + AvError(code));
  }
  if ((code = avformat_find_stream_info(d.format, nullptr)) < 0) return Fail("no stream information: " + AvError(code));
  const AVCodec* decoder = nullptr;
  int index = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (index < 0 || !decoder) return Fail("no video stream in " + url_);
  AVStream* stream = d.format->streams[index];
  d.codec = avcodec_alloc_context3(decoder);
  bool opened = avcodec_parameters_to_context(d.codec, stream->codecpar) >= 0;
  // A stream may declare a small size and then carry huge frames: the decoder refuses them.
  d.codec->max_pixels = static_cast<int64_t>(kMaxVideoSide) * kMaxVideoSide;
  if (!opened || avcodec_open2(d.codec, decoder, nullptr) < 0) {
    return Fail("the video's codec does not open");
  }
  if (d.codec->width <= 0 || d.codec->height <= 0 || d.codec->width > kMaxVideoSide || d.codec->height > kMaxVideoSide) {
    return Fail("video size exceeds the cap");
  }
  AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
  {
    std::lock_guard lock(mutex_);
    info_.width = d.codec->width;
    info_.height = d.codec->height;
    info_.frameRate = rate.num && rate.den ? av_q2d(rate) : 25.0;
    // Without a stated count it is estimated from the duration: 10 s at 25 frames per second gives
    // 250. 0 means unknown.
    info_.frameCount = stream->nb_frames > 0 ? stream->nb_frames
                       : stream->duration > 0 ? static_cast<int64_t>(std::llround(av_q2d(stream->time_base) * stream->duration * info_.frameRate))
                                              : 0;
  }
  // Decoding cut short does not set ended_, so Finished stays false and a failure is not taken for
  // the end of the video.
  if (Decode(d, index)) {
    std::lock_guard lock(mutex_);
    ended_ = true;
    frames_.notify_all();
  }
}

/// Decodes every pass of the video; false when it stopped early (stop or failure).
bool VideoStream::Decode(VideoDecoding& d, int streamIndex) {
  AVStream* stream = d.format->streams[streamIndex];
  double timeBase = av_q2d(stream->time_base);
  double frameSeconds = info_.frameRate > 0 ? 1.0 / info_.frameRate : 0.04;
  double passStart = 0;
  double first = NAN;
  // One frame before zero, so that the first frame, due at 0, passes the check for growing times.
  double last = -frameSeconds;
  int64_t counted = 0;
  auto emit = [&]() -> bool {
    int64_t pts = d.frame->best_effort_timestamp;
    double t = pts == AV_NOPTS_VALUE ? static_cast<double>(counted) * frameSeconds : pts * timeBase;
    ++counted;
    if (std::isnan(first)) first = t;
    double due = passStart + std::max(0.0, t - first);
    // Due times must keep growing, since TakeDue looks only at the front of the queue. At 25
    // frames per second, a frame due at 0.04 after one at 0.08 is moved to 0.12.
    if (due <= last) due = last + frameSeconds;
    last = due;
    if (d.frame->width <= 0 || d.frame->height <= 0 || d.frame->width > kMaxVideoSide || d.frame->height > kMaxVideoSide) {
      return Fail("a video frame's size exceeds the cap"), false;
    }
    // The context is reused while the parameters match and replaced when the frame's size or
    // format changes mid-stream. The output keeps the size in info_, which the player gave its
    // texture.
    d.scaler = sws_getCachedContext(d.scaler, d.frame->width, d.frame->height, static_cast<AVPixelFormat>(d.frame->format),
                                    info_.width, info_.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler) return false;
    DecodedFrame out;
    out.seconds = due;
    // The scaler's vector code may write a little past the last pixel of a row whose bytes are
    // no multiple of its vector width; the spare bytes stay allocated when the size shrinks.
    const size_t size = static_cast<size_t>(info_.width) * info_.height * 4;
    out.pixels.resize(size + kScalerSlack);
    uint8_t* planes[1] = {out.pixels.data()};
    int strides[1] = {info_.width * 4};
    sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, d.frame->height, planes, strides);
    out.pixels.resize(size);
    return Push(std::move(out));
  };
  auto drain = [&]() -> int {
    int code;
    while ((code = avcodec_receive_frame(d.codec, d.frame)) >= 0) {
      bool pushed = emit();
      av_frame_unref(d.frame);
      // This code sets a stop or failure in emit apart from the ordinary results of the decoder,
      // which wants more input or has reached its end.
      if (!pushed) return AVERROR_EXIT;
    }
    return code;
  };
  for (;;) {
    int code = av_read_frame(d.format, d.packet);
    if (code >= 0) {
      bool ours = d.packet->stream_index == streamIndex;
      // A full decoder refuses the packet until its frames are taken; then it is sent again.
      while (ours && (code = avcodec_send_packet(d.codec, d.packet)) == AVERROR(EAGAIN)) {
        if (drain() == AVERROR_EXIT) return av_packet_unref(d.packet), false;
      }
      av_packet_unref(d.packet);
      if (code < 0) return Fail("video does not decode: " + AvError(code)), false;
      if (drain() == AVERROR_EXIT) return false;
      continue;
    }
    if (code != AVERROR_EOF) return Fail("video read failed: " + AvError(code)), false;
    // A null packet makes the decoder give up the frames it still holds back; without it the last
    // pictures of the video would be lost.
    avcodec_send_packet(d.codec, nullptr);
    if (drain() == AVERROR_EXIT) return false;
    // A pass without a single frame ends decoding even when looping, as it would otherwise seek
    // and read for ever.
    if (!loop_ || counted == 0) return true;
    // Once drained, the decoder accepts no packets until it is flushed.
    avcodec_flush_buffers(d.codec);
    if (av_seek_frame(d.format, streamIndex, stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time, AVSEEK_FLAG_BACKWARD) < 0) {
      return Fail("video cannot return to its start"), false;
    }
    // The next pass continues the time line: with frames at 0, 0.04 and 0.08 it starts at 0.12.
    // Clearing `first` makes its timestamps count from its own first frame again.
    passStart = last + frameSeconds;
    first = NAN;
    counted = 0;
  }
}

}  // namespace pel
