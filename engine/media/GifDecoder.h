#pragma once
// Animated GIF pictures decoded into whole RGBA frames, each with its display time.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pel {

/// GIFs wider or higher than this, or with more frames than kMaxGifFrames, are refused.
inline constexpr int kMaxGifSide = 4096;
inline constexpr size_t kMaxGifFrames = 2000;
/// All frames together may not hold more bytes than this.
inline constexpr size_t kMaxGifBytes = 256u * 1024u * 1024u;

struct GifFrame {
  /// width * height * 4 bytes, rows from the top: the whole picture as shown at this frame.
  std::vector<uint8_t> pixels;
  /// How long the frame stays, in seconds (short delays are shown as 0.1 s, as browsers do).
  float delaySeconds = 0.1f;
};

struct GifAnimation {
  int width = 0;
  int height = 0;
  std::vector<GifFrame> frames;
  /// Times to play the whole animation; 0 means for ever.
  int loopCount = 0;
};

/// The GIF in `bytes`; nullopt with `error` set when it is no GIF, is cut short, has no frame
/// or exceeds the caps.
std::optional<GifAnimation> DecodeGif(const std::string& bytes, std::string* error = nullptr);

}  // namespace pel
