#include "Images.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace vpas {
namespace {

/// Where (x, y) lands in the turned image, which is `height` wide: row x, column height-1-y
/// clockwise; row width-1-x, column y the other way.
size_t TurnedIndex(int x, int y, int width, int height, bool clockwise) {
  // In an image 3 wide and 2 high, pixel (0, 0) goes to index 0 * 2 + 1 = 1 clockwise and to 2 * 2
  // + 0 = 4 the other way. The cast comes before the product so that it is computed in size_t.
  return clockwise ? static_cast<size_t>(x) * height + (height - 1 - y) : static_cast<size_t>(width - 1 - x) * height + y;
}

/// Two 16-byte lanes: each instruction below works on two 16 x 16 blocks side by side.
using Bytes32 = uint8_t __attribute__((vector_size(32)));

/// In each lane, row k with row k + 8: the low halves' bytes alternating into row 2k, the high
/// halves' into row 2k + 1.
__attribute__((always_inline)) inline void Interleave(const Bytes32* in, Bytes32* out) {
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    out[2 * k] = __builtin_shufflevector(in[k], in[k + 8], 0, 32, 1, 33, 2, 34, 3, 35, 4, 36, 5, 37, 6, 38, 7, 39, 16,
                                         48, 17, 49, 18, 50, 19, 51, 20, 52, 21, 53, 22, 54, 23, 55);
    out[2 * k + 1] = __builtin_shufflevector(in[k], in[k + 8], 8, 40, 9, 41, 10, 42, 11, 43, 12, 44, 13, 45, 14, 46, 15,
                                             47, 24, 56, 25, 57, 26, 58, 27, 59, 28, 60, 29, 61, 30, 62, 31, 63);
  }
}

/// Four rounds of interleaving transpose each lane's 16 x 16 block: row j's lanes then hold the
/// blocks' columns j.
__attribute__((always_inline)) inline void Transpose(Bytes32* r) {
  Bytes32 t[16];
  Interleave(r, t);
  Interleave(t, r);
  Interleave(r, t);
  Interleave(t, r);
}

/// Turns the 32 x 32 pixels at (x0, y0) as four 16 x 16 blocks, writing each turned row's 32
/// bytes at once: the upper and the lower blocks' columns joined (lanes 0 with 0, 1 with 1).
// Inlined into each clone below, so it is built for the clone's instructions.
template <bool kClockwise>
__attribute__((always_inline)) inline void TurnSquare(const uint8_t* gray, int width, int height, int x0, int y0,
                                                      uint8_t* out) {
  // Clockwise the turned row runs from the bottom row up; the other way from the top down.
  Bytes32 first[16], second[16];
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) {
    const int a = kClockwise ? y0 + 31 - i : y0 + i, b = kClockwise ? y0 + 15 - i : y0 + 16 + i;
    std::memcpy(&first[i], gray + static_cast<size_t>(a) * width + x0, 32);
    std::memcpy(&second[i], gray + static_cast<size_t>(b) * width + x0, 32);
  }
  Transpose(first);
  Transpose(second);
  const int y = kClockwise ? y0 + 31 : y0;
#pragma GCC unroll 16
  for (int j = 0; j < 16; ++j) {
    const Bytes32 left = __builtin_shufflevector(first[j], second[j], 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                 15, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47);
    const Bytes32 right = __builtin_shufflevector(first[j], second[j], 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                                  28, 29, 30, 31, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60,
                                                  61, 62, 63);
    std::memcpy(out + TurnedIndex(x0 + j, y, width, height, kClockwise), &left, 32);
    std::memcpy(out + TurnedIndex(x0 + 16 + j, y, width, height, kClockwise), &right, 32);
  }
}

/// Built for AVX2 where the processor has it (one instruction per two blocks), else as pairs of
/// SSE2 instructions.
__attribute__((target_clones("avx2", "default"))) void TurnSquareClockwise(const uint8_t* gray, int width, int height,
                                                                           int x0, int y0, uint8_t* out) {
  TurnSquare<true>(gray, width, height, x0, y0, out);
}

__attribute__((target_clones("avx2", "default"))) void TurnSquareBack(const uint8_t* gray, int width, int height, int x0,
                                                                      int y0, uint8_t* out) {
  TurnSquare<false>(gray, width, height, x0, y0, out);
}

/// Turns the 32 x 16 pixels at (x0, y0) as two 16 x 16 blocks. Four rounds of interleaving
/// transpose each lane; row j's lanes then hold columns x0 + j and x0 + 16 + j. Clockwise the
/// rows are read bottom up, as the turned rows want them. Built for AVX2 where the processor
/// has it (one instruction per two blocks), else as pairs of SSE2 instructions.
__attribute__((target_clones("avx2", "default"))) void TurnBlocks(const uint8_t* gray, int width, int height, int x0,
                                                                  int y0, bool clockwise, uint8_t* out) {
  Bytes32 r[16];
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) {
    const int y = clockwise ? y0 + 15 - i : y0 + i;
    std::memcpy(&r[i], gray + static_cast<size_t>(y) * width + x0, 32);
  }
  Transpose(r);
#pragma GCC unroll 16
  for (int j = 0; j < 16; ++j) {
    for (int lane = 0; lane < 2; ++lane) {
      const int x = x0 + 16 * lane + j;
      const size_t at = clockwise ? TurnedIndex(x, y0 + 15, width, height, true) : TurnedIndex(x, y0, width, height, false);
      std::memcpy(out + at, reinterpret_cast<const uint8_t*>(&r[j]) + 16 * lane, 16);
    }
  }
}

using JpegHandle = std::unique_ptr<void, int (*)(tjhandle)>;

}  // namespace

bool RotateGray(const uint8_t* gray, int width, int height, int angle, std::vector<uint8_t>& out) {
  if (angle != 90 && angle != 180 && angle != 270) return false;
  out.resize(static_cast<size_t>(width) * height);
  if (angle == 180) {
    std::reverse_copy(gray, gray + out.size(), out.begin());
    return true;
  }
  const bool clockwise = angle == 90;
  const int blockWidth = width & ~31, squareHeight = height & ~31, blockHeight = height & ~15;
  // In tiles, so the rows the turn writes stay in the cache while it fills them.
  constexpr int kTile = 64;
  for (int ty = 0; ty < squareHeight; ty += kTile) {
    for (int tx = 0; tx < blockWidth; tx += kTile) {
      for (int y0 = ty; y0 < std::min(ty + kTile, squareHeight); y0 += 32) {
        for (int x0 = tx; x0 < std::min(tx + kTile, blockWidth); x0 += 32) {
          (clockwise ? TurnSquareClockwise : TurnSquareBack)(gray, width, height, x0, y0, out.data());
        }
      }
    }
  }
  // A band of 16 rows left below the squares, then the pixels no block covers.
  if (blockHeight > squareHeight) {
    for (int x0 = 0; x0 < blockWidth; x0 += 32) TurnBlocks(gray, width, height, x0, squareHeight, clockwise, out.data());
  }
  for (int y = 0; y < height; ++y) {
    for (int x = y < blockHeight ? blockWidth : 0; x < width; ++x) {
      out[TurnedIndex(x, y, width, height, clockwise)] = gray[static_cast<size_t>(y) * width + x];
    }
  }
  return true;
}

void RgbToGray(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& out) {
  const size_t n = static_cast<size_t>(width) * height;
  out.resize(n);
  uint8_t* gray = out.data();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = rgb + 3 * i;
    // The weights add up to 256, so white stays 255 and the result fits a byte without clamping.
    gray[i] = static_cast<uint8_t>((77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8);
  }
}

void ResizeBilinear(const uint8_t* source, int sourceWidth, int sourceHeight, int width, int height, int channels,
                    std::vector<uint8_t>& out) {
  out.resize(static_cast<size_t>(width) * height * channels);
  // Pixel centres are matched, not corners. Halving a width of 4 gives sx = 2, and target pixel 0
  // reads at 0.5 * 2 - 0.5 = 0.5, midway between source pixels 0 and 1. When enlarging, the first
  // position can fall below 0, which the clamp catches. Width and height must not be 0.
  const double sx = double(sourceWidth) / width, sy = double(sourceHeight) / height;
  for (int y = 0; y < height; ++y) {
    const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, double(sourceHeight - 1));
    const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, sourceHeight - 1);
    const double wy = fy - y0;
    for (int x = 0; x < width; ++x) {
      const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, double(sourceWidth - 1));
      const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, sourceWidth - 1);
      const double wx = fx - x0;
      for (int c = 0; c < channels; ++c) {
        auto at = [&](int px, int py) { return double(source[(static_cast<size_t>(py) * sourceWidth + px) * channels + c]); };
        const double top = at(x0, y0) * (1 - wx) + at(x1, y0) * wx;
        const double bottom = at(x0, y1) * (1 - wx) + at(x1, y1) * wx;
        // The cast cuts off the fraction, so 0.5 is added to round. The weights add up to 1, so at
        // most 255.5 arrives here and becomes 255.
        out[(static_cast<size_t>(y) * width + x) * channels + c] = static_cast<uint8_t>(top * (1 - wy) + bottom * wy + 0.5);
      }
    }
  }
}

std::string CompressJpeg(const uint8_t* pixels, int width, int height, int channels, int quality) {
  JpegHandle handle(tjInitCompress(), tjDestroy);
  if (!handle || (channels != 1 && channels != 3)) return "";
  // Starting from null lets TurboJPEG allocate the output. It must be released with tjFree, after
  // the bytes are copied into the string.
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int format = channels == 1 ? TJPF_GRAY : TJPF_RGB;
  const int sampling = channels == 1 ? TJSAMP_GRAY : TJSAMP_420;
  const int failed = tjCompress2(handle.get(), pixels, width, 0, height, format, &jpeg, &size, sampling, quality,
                                 TJFLAG_FASTDCT);
  std::string bytes = failed ? "" : std::string(reinterpret_cast<char*>(jpeg), size);
  tjFree(jpeg);
  return bytes;
}

}  // namespace vpas
