/*
 * Works on raw pixel bytes: turning and converting gray planes, resizing and JPEG encoding.
 * RotateGray has TurnBlock turn the 8 x 8 blocks that fit and moves the leftover right and bottom
 * pixels one by one; both take their target from TurnedIndex, so the two parts join without a
 * seam. Results go into the caller's vector, which is resized to fit and can be reused from frame
 * to frame.
 */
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

/// Turns the 8 x 8 block at (x0, y0): eight rows read as words, transposed in registers (swaps
/// of 1-, 2- and 4-byte pieces), written as eight words. Byte k of a word is column x0 + k.
void TurnBlock(const uint8_t* gray, int width, int height, int x0, int y0, bool clockwise, uint8_t* out) {
  uint64_t r[8];
  // memcpy allows reading from any address. The shifts below take column x0 as the lowest byte,
  // which holds on little-endian machines.
  for (int i = 0; i < 8; ++i) std::memcpy(&r[i], gray + static_cast<size_t>(y0 + i) * width + x0, 8);
  // Exchanges the odd bytes of row i with the even bytes of row i + 1 through XOR: a0 a1 a2 a3
  // over b0 b1 b2 b3 becomes a0 b0 a2 b2 over a1 b1 a3 b3.
  for (int i = 0; i < 8; i += 2) {
    const uint64_t t = ((r[i] >> 8) ^ r[i + 1]) & 0x00FF00FF00FF00FFull;
    r[i + 1] ^= t, r[i] ^= t << 8;
  }
  // The same exchange for two-byte pieces, between words two apart; 2, 3, 6 and 7 are the
  // partners.
  for (int i : {0, 1, 4, 5}) {
    const uint64_t t = ((r[i] >> 16) ^ r[i + 2]) & 0x0000FFFF0000FFFFull;
    r[i + 2] ^= t, r[i] ^= t << 16;
  }
  for (int i = 0; i < 4; ++i) {
    const uint64_t t = ((r[i] >> 32) ^ r[i + 4]) & 0x00000000FFFFFFFFull;
    r[i + 4] ^= t, r[i] ^= t << 32;
  }
  // Word j now holds column x0 + j, rows y0 .. y0 + 7 in byte order; clockwise they run backwards.
  for (int j = 0; j < 8; ++j) {
    const uint64_t word = clockwise ? __builtin_bswap64(r[j]) : r[j];
    // Clockwise, the block's lowest row lands leftmost, so the word starts at row y0 + 7. With
    // height 16 and y0 = 0 that is column 8, and the eight bytes fill columns 8 to 15.
    const size_t at = clockwise ? TurnedIndex(x0 + j, y0 + 7, width, height, true) : TurnedIndex(x0 + j, y0, width, height, false);
    std::memcpy(out + at, &word, 8);
  }
}

using JpegHandle = std::unique_ptr<void, int (*)(tjhandle)>;

}  // namespace

bool RotateGray(const uint8_t* gray, int width, int height, int angle, std::vector<uint8_t>& out) {
  if (angle != 90 && angle != 180 && angle != 270) return false;
  out.resize(static_cast<size_t>(width) * height);
  if (angle == 180) {
    // A half turn sends pixel i to n - 1 - i, which is the plane read backwards.
    std::reverse_copy(gray, gray + out.size(), out.begin());
    return true;
  }
  const bool clockwise = angle == 90;
  // Clearing the low three bits rounds down to a multiple of 8: 645 becomes 640.
  const int blockWidth = width & ~7, blockHeight = height & ~7;
  for (int y0 = 0; y0 < blockHeight; y0 += 8) {
    for (int x0 = 0; x0 < blockWidth; x0 += 8) TurnBlock(gray, width, height, x0, y0, clockwise, out.data());
  }
  for (int y = 0; y < height; ++y) {
    // Rows crossed by blocks have just their right edge left; the rows below are copied whole. A
    // 10 x 9 image has 64 pixels in its block, 8 x 2 at the right and 10 in the last row, 90 in
    // all.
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
