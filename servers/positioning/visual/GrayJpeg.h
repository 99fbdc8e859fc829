#pragma once
// Gray frames as JPEG, as the positioning library sends them (libjpeg-turbo).
#include <string>

#include "engine/render/GrayImage.h"

namespace pel::vps_server {

/// The 8-bit gray picture in `jpeg`, which must be `width` x `height`; empty with `error` set
/// otherwise.
GrayImage DecodeGrayJpeg(const std::string& jpeg, int width, int height, std::string& error);
/// `image` as a gray JPEG of `quality` (1 to 100); empty when it cannot be encoded.
std::string EncodeGrayJpeg(const GrayImage& image, int quality);

}  // namespace pel::vps_server
