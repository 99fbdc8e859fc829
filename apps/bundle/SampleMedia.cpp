/*
 * Builds sample media in code: a raw RGBA picture, an animated GIF held in a string, and an MP4
 * encoded through FFmpeg. For the GIF, giflib pushes its bytes through a callback into the string.
 * For the video, one YUV frame is repainted for each time step and sent to the encoder, and the
 * packets that come out are written to the file. A single struct owns the FFmpeg objects, so the
 * early returns on failure release them too.
 */
#include "apps/bundle/SampleMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}
#include <gif_lib.h>

#include <cstring>

namespace pel::content {

Texture MakePicture(int width, int height, uint32_t rgba) {
  Texture t;
  t.width = width;
  t.height = height;
  t.pixels.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = t.pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
      // Cells are 16 pixels wide: pixel (20, 5) lies in cell 1 + 0, which is odd and so light,
      // while (0, 0) is dark.
      bool dark = ((x / 16) + (y / 16)) % 2 == 0;
      // Brightness climbs from half at the left edge towards full at the right. A dark cell
      // halfway across gets 0.75 * 0.75 = 0.5625.
      float shade = (dark ? 0.75f : 1.0f) * (0.5f + 0.5f * static_cast<float>(x) / static_cast<float>(width));
      p[0] = static_cast<uint8_t>(static_cast<float>((rgba >> 24) & 255) * shade);
      p[1] = static_cast<uint8_t>(static_cast<float>((rgba >> 16) & 255) * shade);
      p[2] = static_cast<uint8_t>(static_cast<float>((rgba >> 8) & 255) * shade);
      // Red sits in the top byte of `rgba` and alpha in the lowest; alpha is copied unshaded, so
      // the gradient leaves transparency alone.
      p[3] = static_cast<uint8_t>(rgba & 255);
    }
  }
  return t;
}

namespace {

// The returned count tells giflib how much was written; anything but `size` would count as a write
// error.
int AppendGif(GifFileType* gif, const GifByteType* data, int size) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
  return size;
}

}  // namespace

std::string MakeGif(int width, int height, const std::vector<int>& delaysCentiseconds) {
  std::string out;
  int code = 0;
  GifFileType* gif = EGifOpen(&out, AppendGif, &code);
  if (!gif) return {};
  const GifColorType colours[4] = {{230, 40, 40}, {40, 200, 60}, {40, 80, 230}, {240, 220, 40}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  // Must come before the screen descriptor, which writes the version header; the loop and delay
  // extensions belong to the newer GIF version.
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, width, height, 2, 0, map) == GIF_OK;
  const GifByteType loop[] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
       EGifPutExtensionTrailer(gif) == GIF_OK;
  std::vector<GifPixelType> row(static_cast<size_t>(width));
  for (size_t f = 0; ok && f < delaysCentiseconds.size(); ++f) {
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, delaysCentiseconds[f], NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    // Pixels are palette indexes, so the colours repeat after four frames: frame 4 uses index 0
    // again.
    std::memset(row.data(), static_cast<int>(f % 4), row.size());
    for (int y = 0; ok && y < height; ++y) ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
  }
  GifFreeMapObject(map);
  // Closing still writes the end marker into `out`, so the string is complete only after this
  // call.
  EGifCloseFile(gif, &code);
  return ok ? out : std::string();
}

namespace {

struct Encoding {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  ~Encoding() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    // Freeing the format context does not close its file, so the file is closed first, while `pb`
    // can still be reached.
    if (format && format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
  }
};

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Sends one frame and writes whatever packets are ready, which may be none yet, as the encoder can
// hold frames back. A null `frame` makes it give up the ones it still holds.
bool Flush(Encoding& e, AVStream* stream, AVFrame* frame) {
  if (avcodec_send_frame(e.codec, frame) < 0) return false;
  while (avcodec_receive_packet(e.codec, e.packet) >= 0) {
    // Without a duration the last frame falls outside the file's play range and is never shown.
    if (e.packet->duration == 0) e.packet->duration = 1;
    // The encoder counts in 1/fps, but the muxer may choose a finer unit: at 25 fps and a stream
    // unit of 1/12800, time 3 becomes 1536. The duration is scaled too, so it must be set before
    // this.
    av_packet_rescale_ts(e.packet, e.codec->time_base, stream->time_base);
    e.packet->stream_index = stream->index;
    if (av_interleaved_write_frame(e.format, e.packet) < 0) return false;
  }
  return true;
}

void PaintFrame(AVFrame* f, int index, int frames) {
  // Frame 5 of 10 at width 320 puts the bar at 160, lighting columns 157 to 163.
  int bar = f->width * index / std::max(frames, 1);
  for (int y = 0; y < f->height; ++y) {
    for (int x = 0; x < f->width; ++x) {
      // Rows are stepped by `linesize`, which can exceed the width because of padding.
      f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(std::abs(x - bar) < 4 ? 235 : 40 + 150 * y / f->height);
    }
  }
  // The two colour planes have half the width and height of the brightness plane.
  for (int y = 0; y < f->height / 2; ++y) {
    for (int x = 0; x < f->width / 2; ++x) {
      f->data[1][y * f->linesize[1] + x] = static_cast<uint8_t>(128 + index % 64);
      f->data[2][y * f->linesize[2] + x] = 128;
    }
  }
}

}  // namespace

bool WriteVideo(const std::string& path, int width, int height, int fps, int frames, std::string* error) {
  av_log_set_level(AV_LOG_ERROR);
  Encoding e;
  if (avformat_alloc_output_context2(&e.format, nullptr, "mp4", path.c_str()) < 0) return Fail(error, "no MP4 writer");
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!encoder) return Fail(error, "no MPEG-4 encoder");
  AVStream* stream = avformat_new_stream(e.format, nullptr);
  e.codec = avcodec_alloc_context3(encoder);
  e.codec->width = width;
  e.codec->height = height;
  e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  e.codec->time_base = AVRational{1, fps};
  e.codec->framerate = AVRational{fps, 1};
  e.codec->gop_size = 12;
  e.codec->bit_rate = 400000;
  // Has to be set before the encoder opens, since that is when it decides where its header data
  // goes.
  if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(e.codec, encoder, nullptr) < 0) return Fail(error, "the MPEG-4 encoder does not open");
  avcodec_parameters_from_context(stream->codecpar, e.codec);
  stream->time_base = e.codec->time_base;
  if (avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail(error, "cannot write " + path);
  AVDictionary* options = nullptr;
  // The index goes first, so the video can play while it is still downloading.
  av_dict_set(&options, "movflags", "+faststart", 0);
  int code = avformat_write_header(e.format, &options);
  av_dict_free(&options);
  if (code < 0) return Fail(error, "cannot start " + path);
  av_log_set_level(AV_LOG_FATAL);  // the second pass that moves the index is announced, not a fault
  e.frame->format = AV_PIX_FMT_YUV420P;
  e.frame->width = width;
  e.frame->height = height;
  if (av_frame_get_buffer(e.frame, 0) < 0) return Fail(error, "no frame buffer");
  for (int i = 0; i < frames; ++i) {
    // The encoder may still refer to the last frame's buffer; this gives the frame a fresh one in
    // that case, so painting cannot alter a queued picture.
    if (av_frame_make_writable(e.frame) < 0) return Fail(error, "frame buffer busy");
    PaintFrame(e.frame, i, frames);
    e.frame->pts = i;
    if (!Flush(e, stream, e.frame)) return Fail(error, "encoding failed");
  }
  if (!Flush(e, stream, nullptr) || av_write_trailer(e.format) < 0) return Fail(error, "cannot finish " + path);
  return true;
}

}  // namespace pel::content
