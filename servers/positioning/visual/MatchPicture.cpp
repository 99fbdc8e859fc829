#include "servers/positioning/visual/MatchPicture.h"

#include <algorithm>

#include "engine/render/PicturePainter.h"

namespace pel::vps_server {
namespace {

void Blit(Texture& canvas, const GrayImage& image, int left, int top) {
  for (int y = 0; y < image.height && top + y < canvas.height; ++y) {
    for (int x = 0; x < image.width && left + x < canvas.width; ++x) {
      uint8_t* p = canvas.pixels.data() + (static_cast<size_t>(top + y) * static_cast<size_t>(canvas.width) + static_cast<size_t>(left + x)) * 4;
      p[0] = p[1] = p[2] = image.at(x, y);
      p[3] = 255;
    }
  }
}

/// Where map point `p` lies in the keyframe's picture; false when behind it.
bool InKeyframe(const KeyframeRecord& k, const float* p, Vec2& out) {
  // The keyframe's camera to map is R | t; the point in the camera is R^T (p - t).
  const float d[3] = {p[0] - k.cameraToMap[9], p[1] - k.cameraToMap[10], p[2] - k.cameraToMap[11]};
  float c[3];
  for (int axis = 0; axis < 3; ++axis) c[axis] = k.cameraToMap[axis * 3] * d[0] + k.cameraToMap[axis * 3 + 1] * d[1] + k.cameraToMap[axis * 3 + 2] * d[2];
  if (c[2] <= 0.05f) return false;
  out = {k.fx * c[0] / c[2] + k.cx, k.fy * c[1] / c[2] + k.cy};
  return true;
}

/// `full` at half its width and height, each pixel the mean of four.
Texture HalfSize(const Texture& full) {
  Texture half;
  half.width = full.width / 2;
  half.height = full.height / 2;
  half.pixels.resize(static_cast<size_t>(half.width) * static_cast<size_t>(half.height) * 4);
  const size_t row = static_cast<size_t>(full.width) * 4;
  for (int y = 0; y < half.height; ++y) {
    for (int x = 0; x < half.width; ++x) {
      const uint8_t* p = full.pixels.data() + static_cast<size_t>(2 * y) * row + static_cast<size_t>(2 * x) * 4;
      uint8_t* q = half.pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(half.width) + static_cast<size_t>(x)) * 4;
      for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>((p[c] + p[c + 4] + p[row + c] + p[row + c + 4] + 2) / 4);
    }
  }
  return half;
}

}  // namespace

Texture MatchPicture(const GrayImage& frame, const GrayImage& keyframeImage, const KeyframeRecord& keyframe, const MapFile& map,
                     const std::vector<MatchedPoint>& matched) {
  Texture canvas;
  canvas.width = frame.width + keyframeImage.width;
  canvas.height = std::max(frame.height, keyframeImage.height);
  canvas.pixels.resize(static_cast<size_t>(canvas.width) * static_cast<size_t>(canvas.height) * 4);
  for (size_t i = 0; i < canvas.pixels.size(); ++i) canvas.pixels[i] = i % 4 == 3 ? 255 : 32;
  Blit(canvas, frame, 0, 0);
  Blit(canvas, keyframeImage, frame.width, 0);
  PicturePainter painter(canvas);
  const Vec4 line{0.2f, 0.9f, 0.3f, 0.6f}, dot{1, 0.3f, 0.2f, 1};
  for (const MatchedPoint& m : matched) {
    Vec2 there;
    if (!InKeyframe(keyframe, map.point(m.point), there)) continue;
    there.x += static_cast<float>(frame.width);
    painter.Line({m.u, m.v}, there, 2.5f, line);
    painter.Disc({m.u, m.v}, 4, dot);
    painter.Disc(there, 4, dot);
  }
  // Half size: the lines stay apart and a picture is a tenth of a full-size one's bytes.
  return HalfSize(canvas);
}

}  // namespace pel::vps_server
