#pragma once
// Pictures in memory: 8-bit RGBA pixels, rows from the top.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pel {

struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  /// width * height * 4 bytes, row by row from the top.
  std::vector<uint8_t> pixels;
  /// Raised by code that edits pixels in place, so the renderer uploads them again (new pixel
  /// buffers and sizes are noticed without it).
  uint32_t revision = 0;

  /// A texture of one colour (RGBA bytes).
  static std::shared_ptr<Texture> Solid(int width, int height, uint32_t rgba, std::string name = {});
  bool empty() const { return width <= 0 || height <= 0; }
  void MarkChanged() { ++revision; }
};

}  // namespace pel
