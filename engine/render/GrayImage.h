#pragma once
// One 8-bit channel picture, as a phone's camera hands its luminance plane to positioning.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pel {

struct GrayImage {
  int width = 0;
  int height = 0;
  /// width * height bytes, row by row from the top.
  std::vector<uint8_t> pixels;

  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

}  // namespace pel
