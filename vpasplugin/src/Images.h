#pragma once
// Image helpers of the library: gray planes are width x height bytes, row by row.
#include <cstdint>
#include <string>
#include <vector>

namespace vpas {

/// Turns `gray` clockwise by 90, 180 or 270 degrees into `out` (height x width for 90 and 270);
/// false for other angles.
bool RotateGray(const uint8_t* gray, int width, int height, int angle, std::vector<uint8_t>& out);
/// Y = (77 R + 150 G + 29 B) / 256 of interleaved RGB.
void RgbToGray(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& out);
/// Bilinear resize of an image of `channels` interleaved bytes per pixel.
void ResizeBilinear(const uint8_t* source, int sourceWidth, int sourceHeight, int width, int height, int channels,
                    std::vector<uint8_t>& out);
/// The image as JPEG (1 channel: gray, 3: RGB); empty when the encoder fails.
std::string CompressJpeg(const uint8_t* pixels, int width, int height, int channels, int quality);

}  // namespace vpas
