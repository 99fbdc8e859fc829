// Animated GIFs from content: decoding never crashes and stays inside the caps.
#include <cstdlib>
#include <string>

#include "engine/media/GifDecoder.h"
#include "fuzz/FuzzQuiet.h"

// Decodes the input as a GIF and aborts if an accepted animation breaks the decoder's promises on
// side length, frame count or frame size. Refused input is a normal result.
PEL_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<pel::GifAnimation> gif = pel::DecodeGif(bytes, &error);
  if (!gif) return 0;
  if (gif->width > pel::kMaxGifSide || gif->height > pel::kMaxGifSide || gif->frames.empty() ||
      gif->frames.size() > pel::kMaxGifFrames) {
    std::abort();
  }
  // Four bytes per pixel, so a 10 by 5 frame must hold 200; widening before multiplying avoids int
  // overflow.
  const size_t frameBytes = static_cast<size_t>(gif->width) * static_cast<size_t>(gif->height) * 4;
  for (const pel::GifFrame& frame : gif->frames) {
    if (frame.pixels.size() != frameBytes) std::abort();
  }
  return 0;
}
