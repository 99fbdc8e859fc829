#pragma once
// A depth picture read back from the renderer's depth buffer, as a phone's depth sensor gives
// one beside its camera image.
#include <cstddef>
#include <vector>

namespace pel {

struct DepthImage {
  int width = 0;
  int height = 0;
  /// width * height distances in metres along the camera's forward axis (not along the ray),
  /// row by row from the top; 0 where nothing was drawn.
  std::vector<float> metres;

  bool empty() const { return width <= 0 || height <= 0; }
  float at(int x, int y) const { return metres[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

}  // namespace pel
