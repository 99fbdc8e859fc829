#pragma once
// The engine's frame buffers: one RGB preview image and one gray image for the positioning.
#include <cstdint>
#include <vector>

namespace pel {

struct FrameData {
  FrameData(int32_t width, int32_t height)
      : Width(width),
        Height(height),
        ImageForPreview(static_cast<size_t>(width) * height * 3),
        ImageForAlgo(static_cast<size_t>(width) * height) {}

  int32_t Width = 1280;
  int32_t Height = 720;
  std::vector<uint8_t> ImageForPreview;
  std::vector<uint8_t> ImageForAlgo;
  int32_t FrameID = 0;
};

}  // namespace pel
