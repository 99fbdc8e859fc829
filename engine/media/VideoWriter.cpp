/*
 * Encodes pictures into an MP4 through FFmpeg. Open sets up the muxer, the encoder and one
 * reusable YUV frame inside State; AddFrame converts a picture into that frame, stamps it with the
 * running frame count and hands it to State::Send, which moves finished packets to the file.
 * Finish drains the encoder before the trailer, because packets still held back must come first.
 * The `failed` and `finished` flags close the writer to further frames.
 */
#include "engine/media/VideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace pel {

struct VideoWriter::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  SwsContext* scaler = nullptr;
  int sourceWidth = 0;
  int sourceHeight = 0;
  bool failed = false;
  bool finished = false;

  ~State() {
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    // The file handle hangs off `format`, so it is closed before the context is freed. After
    // Finish it is already null and skipped here.
    if (format && format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
  }

  /// Sends `f` (null: the end) and writes every packet the encoder gives back.
  bool Send(AVFrame* f) {
    if (avcodec_send_frame(codec, f) < 0) return false;
    int code = 0;
    // One frame may yield no packet or several. EAGAIN means the encoder wants more input and EOF
    // that it is drained, so both count as success.
    while ((code = avcodec_receive_packet(codec, packet)) >= 0) {
      // Set while times still count frames, before the rescaling to the stream's unit, which
      // avformat_write_header may have changed. At 30 fps with a stream unit of 1/15360 s, time 3
      // becomes 1536.
      if (packet->duration == 0) packet->duration = 1;
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
    return code == AVERROR(EAGAIN) || code == AVERROR_EOF;
  }
};

std::unique_ptr<VideoWriter> VideoWriter::Open(const std::string& path, int width, int height, int fps, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<VideoWriter> {
    if (error) *error = why;
    return nullptr;
  };
  // Clears the lowest bit, since YUV420P halves the colour planes in both directions: 641 becomes
  // 640, while 1 becomes 0 and is refused below.
  width &= ~1;
  height &= ~1;
  if (width < 2 || height < 2 || width > 8192 || height > 8192 || fps < 1 || fps > 240) return fail("unsupported video size or frame rate");
  av_log_set_level(AV_LOG_ERROR);
  auto s = std::make_unique<State>();
  if (avformat_alloc_output_context2(&s->format, nullptr, "mp4", path.c_str()) < 0) return fail("no MP4 writer");
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!encoder) encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!encoder) return fail("no H.264 or MPEG-4 encoder");
  s->stream = avformat_new_stream(s->format, nullptr);
  s->codec = avcodec_alloc_context3(encoder);
  s->codec->width = width;
  s->codec->height = height;
  s->codec->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick per frame, which lets AddFrame use the frame count as the timestamp.
  s->codec->time_base = AVRational{1, fps};
  s->codec->framerate = AVRational{fps, 1};
  s->codec->gop_size = fps * 2;
  // Four bits per pixel for each second, whatever the frame rate: 1280 x 720 gives 3,686,400
  // bits/s.
  if (encoder->id == AV_CODEC_ID_MPEG4) s->codec->bit_rate = static_cast<int64_t>(width) * height * 4;
  if (encoder->id == AV_CODEC_ID_H264) av_opt_set(s->codec->priv_data, "preset", "veryfast", 0);
  // MP4 keeps the codec headers once, in the file's header. The encoder has to know this before
  // avcodec_open2.
  if (s->format->oformat->flags & AVFMT_GLOBALHEADER) s->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(s->codec, encoder, nullptr) < 0) return fail(std::string("the encoder ") + encoder->name + " does not open");
  avcodec_parameters_from_context(s->stream->codecpar, s->codec);
  s->stream->time_base = s->codec->time_base;
  if (avio_open(&s->format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot write " + path);
  if (avformat_write_header(s->format, nullptr) < 0) return fail("cannot start " + path);
  s->frame->format = AV_PIX_FMT_YUV420P;
  s->frame->width = width;
  s->frame->height = height;
  if (av_frame_get_buffer(s->frame, 0) < 0) return fail("no frame buffer");
  return std::unique_ptr<VideoWriter>(new VideoWriter(std::move(s)));
}

VideoWriter::VideoWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

VideoWriter::~VideoWriter() {
  if (!state_->finished) Finish();
}

int VideoWriter::width() const { return state_->codec->width; }
int VideoWriter::height() const { return state_->codec->height; }

bool VideoWriter::AddFrame(const Texture& picture) {
  State& s = *state_;
  // A picture refused here does not set `failed`, so a later valid one is still taken.
  if (s.failed || s.finished || picture.empty() ||
      picture.pixels.size() < static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4) {
    return false;
  }
  if (!s.scaler || s.sourceWidth != picture.width || s.sourceHeight != picture.height) {
    sws_freeContext(s.scaler);
    s.scaler = sws_getContext(picture.width, picture.height, AV_PIX_FMT_RGBA, s.codec->width, s.codec->height, AV_PIX_FMT_YUV420P,
                              SWS_BILINEAR, nullptr, nullptr, nullptr);
    s.sourceWidth = picture.width;
    s.sourceHeight = picture.height;
  }
  // The encoder may still hold the previous frame's buffer. The frame then gets a new one, so
  // scaling does not overwrite a picture waiting to be encoded.
  if (!s.scaler || av_frame_make_writable(s.frame) < 0) {
    s.failed = true;
    return false;
  }
  const uint8_t* source[1] = {picture.pixels.data()};
  const int stride[1] = {picture.width * 4};
  sws_scale(s.scaler, source, stride, 0, picture.height, s.frame->data, s.frame->linesize);
  s.frame->pts = frames_;
  if (!s.Send(s.frame)) {
    s.failed = true;
    return false;
  }
  ++frames_;
  return true;
}

bool VideoWriter::Finish(std::string* error) {
  State& s = *state_;
  // A repeated call returns the first outcome, which `failed` keeps.
  if (s.finished) return !s.failed;
  s.finished = true;
  bool ok = !s.failed && s.Send(nullptr) && av_write_trailer(s.format) >= 0;
  if (s.format->pb) avio_closep(&s.format->pb);
  if (!ok && error) *error = "the video could not be finished";
  s.failed = !ok;
  return ok;
}

}  // namespace pel
