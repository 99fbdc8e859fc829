#include "Images.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

namespace vpas {
namespace {

// Square tiles keep both the rows read and the columns written in cache.
constexpr int kTile = 64;

using JpegHandle = std::unique_ptr<void, int (*)(tjhandle)>;

}  // namespace

bool RotateGray(const uint8_t* gray, int width, int height, int angle, std::vector<uint8_t>& out) {
  if (angle != 90 && angle != 180 && angle != 270) return false;
  out.resize(static_cast<size_t>(width) * height);
  if (angle == 180) {
    std::reverse_copy(gray, gray + out.size(), out.begin());
    return true;
  }
  const int outWidth = height;
  for (int y0 = 0; y0 < height; y0 += kTile) {
    for (int x0 = 0; x0 < width; x0 += kTile) {
      const int y1 = std::min(y0 + kTile, height), x1 = std::min(x0 + kTile, width);
      for (int y = y0; y < y1; ++y) {
        const uint8_t* row = gray + static_cast<size_t>(y) * width;
        for (int x = x0; x < x1; ++x) {
          // 90: (x, y) goes to column height-1-y of row x; 270: to column y of row width-1-x.
          const size_t to = angle == 90 ? static_cast<size_t>(x) * outWidth + (height - 1 - y)
                                        : static_cast<size_t>(width - 1 - x) * outWidth + y;
          out[to] = row[x];
        }
      }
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
    gray[i] = static_cast<uint8_t>((77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8);
  }
}

void ResizeBilinear(const uint8_t* source, int sourceWidth, int sourceHeight, int width, int height, int channels,
                    std::vector<uint8_t>& out) {
  out.resize(static_cast<size_t>(width) * height * channels);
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
        out[(static_cast<size_t>(y) * width + x) * channels + c] = static_cast<uint8_t>(top * (1 - wy) + bottom * wy + 0.5);
      }
    }
  }
}

std::string CompressJpeg(const uint8_t* pixels, int width, int height, int channels, int quality) {
  JpegHandle handle(tjInitCompress(), tjDestroy);
  if (!handle || (channels != 1 && channels != 3)) return "";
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
