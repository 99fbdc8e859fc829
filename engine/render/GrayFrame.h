#pragma once
// Camera frames of a simulated phone: a drawn colour view turned into the one 8-bit channel a
// phone's camera hands to positioning, with optional sensor noise, motion blur and exposure gain.
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/render/GrayImage.h"
#include "engine/render/Texture.h"

namespace pel {

struct GrayFrameSettings {
  /// Standard deviation of the added Gaussian noise, in gray levels (0: none).
  float noiseSigma = 0;
  /// The same seed gives the same noise.
  uint32_t noiseSeed = 1;
  /// Length of the straight motion blur, in pixels (below 2: none).
  float motionBlurPixels = 0;
  /// Direction of the blur on the image, degrees from the x axis towards y (down).
  float motionBlurAngle = 0;
  /// The exposure's brightness: gray levels are multiplied by it (and clipped at 255).
  float gain = 1;
};

/// Luminance (BT.601 weights) of an RGBA picture; rows stay in their order.
GrayImage ToGray(const Texture& rgba);
/// Blurs, scales by the gain and adds noise as `settings` ask, in that order (the image smears
/// during the exposure, the sensor's gain brightens it, then its noise is read out).
void ApplySensorEffects(GrayImage& image, const GrayFrameSettings& settings);

}  // namespace pel
