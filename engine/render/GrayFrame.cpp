#include "engine/render/GrayFrame.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace pel {
namespace {

void MotionBlur(GrayImage& image, float length, float angleDegrees) {
  const int taps = static_cast<int>(std::lround(length));
  const float dx = std::cos(angleDegrees * kDeg2Rad), dy = std::sin(angleDegrees * kDeg2Rad);
  std::vector<int> offsetX(static_cast<size_t>(taps)), offsetY(static_cast<size_t>(taps));
  for (int k = 0; k < taps; ++k) {
    float t = static_cast<float>(k) - static_cast<float>(taps - 1) * 0.5f;
    // Rounding halves up (not away from zero) keeps an even number of taps on distinct pixels.
    offsetX[static_cast<size_t>(k)] = static_cast<int>(std::floor(t * dx + 0.5f));
    offsetY[static_cast<size_t>(k)] = static_cast<int>(std::floor(t * dy + 0.5f));
  }
  GrayImage out = image;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      int sum = 0;
      for (size_t k = 0; k < offsetX.size(); ++k) {
        sum += image.at(std::clamp(x + offsetX[k], 0, image.width - 1), std::clamp(y + offsetY[k], 0, image.height - 1));
      }
      out.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)] =
          static_cast<uint8_t>((sum + taps / 2) / taps);
    }
  }
  image = std::move(out);
}

}  // namespace

GrayImage ToGray(const Texture& rgba) {
  GrayImage out;
  if (rgba.empty() || rgba.pixels.size() < static_cast<size_t>(rgba.width) * static_cast<size_t>(rgba.height) * 4) return out;
  out.width = rgba.width;
  out.height = rgba.height;
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint8_t* p = rgba.pixels.data() + i * 4;
    out.pixels[i] = static_cast<uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
  }
  return out;
}

void ApplySensorEffects(GrayImage& image, const GrayFrameSettings& settings) {
  if (image.empty()) return;
  if (settings.motionBlurPixels >= 2) MotionBlur(image, std::min(settings.motionBlurPixels, 256.0f), settings.motionBlurAngle);
  if (settings.gain != 1 && settings.gain >= 0) {
    for (uint8_t& p : image.pixels) p = static_cast<uint8_t>(std::min(std::lround(static_cast<float>(p) * settings.gain), 255L));
  }
  if (settings.noiseSigma > 0) {
    std::mt19937 random(settings.noiseSeed);
    std::normal_distribution<float> noise(0, settings.noiseSigma);
    for (uint8_t& p : image.pixels) p = static_cast<uint8_t>(std::clamp(std::lround(static_cast<float>(p) + noise(random)), 0L, 255L));
  }
}

}  // namespace pel
