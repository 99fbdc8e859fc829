/*
 * Makes gray frames and degrades them in place. `ToGray` builds the image; `ApplySensorEffects`
 * then runs each effect whose setting asks for it. The noise values live in one static table,
 * which `NoiseTable` refills whenever another sigma is asked for, so alternating sigmas costs a
 * refill each time.
 */
#include "engine/render/GrayFrame.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace pel {
namespace {

// Averages `taps` samples on a line centred on each pixel. The length must round to at least 1, as
// the sum is divided by it; the caller passes 2 to 256.
void MotionBlur(GrayImage& image, float length, float angleDegrees) {
  const int taps = static_cast<int>(std::lround(length));
  const float dx = std::cos(angleDegrees * kDeg2Rad), dy = std::sin(angleDegrees * kDeg2Rad);
  std::vector<int> offsetX(static_cast<size_t>(taps)), offsetY(static_cast<size_t>(taps));
  for (int k = 0; k < taps; ++k) {
    // Four taps give -1.5, -0.5, 0.5 and 1.5, which at angle 0 become the offsets -1, 0, 1 and 2.
    float t = static_cast<float>(k) - static_cast<float>(taps - 1) * 0.5f;
    // Rounding halves up (not away from zero) keeps an even number of taps on distinct pixels.
    offsetX[static_cast<size_t>(k)] = static_cast<int>(std::floor(t * dx + 0.5f));
    offsetY[static_cast<size_t>(k)] = static_cast<int>(std::floor(t * dy + 0.5f));
  }
  // Results go to a copy, so pixels already blurred are not sampled again.
  GrayImage out = image;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      int sum = 0;
      for (size_t k = 0; k < offsetX.size(); ++k) {
        // Clamping repeats the border pixels beyond the edge.
        sum += image.at(std::clamp(x + offsetX[k], 0, image.width - 1), std::clamp(y + offsetY[k], 0, image.height - 1));
      }
      out.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)] =
          static_cast<uint8_t>((sum + taps / 2) / taps);
    }
  }
  image = std::move(out);
}

/// Gaussian gray-level offsets of one standard deviation, drawn once: a frame's noise picks
/// from them with a cheap generator, so noisy frames cost little more than clean ones.
const std::vector<int16_t>& NoiseTable(float sigma) {
  static float tableSigma = -1;
  static std::vector<int16_t> table(1 << 16);
  if (sigma != tableSigma) {
    // The fixed seed refills the table alike for the same sigma, so a frame's noise depends on its
    // settings alone.
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, sigma);
    for (int16_t& v : table) v = static_cast<int16_t>(std::clamp(std::lround(noise(random)), -255L, 255L));
    tableSigma = sigma;
  }
  return table;
}

void AddNoise(GrayImage& image, float sigma, uint32_t seed) {
  const std::vector<int16_t>& table = NoiseTable(sigma);
  // xorshift32 from a seed that is never 0.
  uint32_t state = seed * 2654435761u | 1u;
  for (uint8_t& p : image.pixels) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    // The upper 16 bits index exactly the table's 65536 entries.
    p = static_cast<uint8_t>(std::clamp(p + table[state >> 16], 0, 255));
  }
}

}  // namespace

GrayImage ToGray(const Texture& rgba) {
  GrayImage out;
  // A pixel buffer too short for its size yields an empty image.
  if (rgba.empty() || rgba.pixels.size() < static_cast<size_t>(rgba.width) * static_cast<size_t>(rgba.height) * 4) return out;
  out.width = rgba.width;
  out.height = rgba.height;
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint8_t* p = rgba.pixels.data() + i * 4;
    // The weights add up to 1000 and 500 rounds: pure red gives 76, white stays 255.
    out.pixels[i] = static_cast<uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
  }
  return out;
}

void ApplySensorEffects(GrayImage& image, const GrayFrameSettings& settings) {
  if (image.empty()) return;
  if (settings.motionBlurPixels >= 2) MotionBlur(image, std::min(settings.motionBlurPixels, 256.0f), settings.motionBlurAngle);
  // A negative gain is ignored; 0 gives black.
  if (settings.gain != 1 && settings.gain >= 0) {
    for (uint8_t& p : image.pixels) p = static_cast<uint8_t>(std::min(std::lround(static_cast<float>(p) * settings.gain), 255L));
  }
  if (settings.noiseSigma > 0) AddNoise(image, settings.noiseSigma, settings.noiseSeed);
}

}  // namespace pel
