#pragma once
// One-channel PNG files of 8 or 16 bits: camera frames and depth pictures as a phone records
// them for map building.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pel {

/// `width` x `height` samples, row by row from the top.
struct GrayPicture {
  int width = 0;
  int height = 0;
  /// 8 or 16.
  int bitDepth = 8;
  /// The samples, at their own depth (0 to 255 or 0 to 65535).
  std::vector<uint16_t> samples;
};

/// The picture as a gray PNG of its bit depth; empty when the sizes do not match.
std::string EncodeGrayPNG(const GrayPicture& picture);
/// A gray PNG of 8 or 16 bits; nullopt with `error` set for anything else.
std::optional<GrayPicture> DecodeGrayPNG(const std::string& bytes, std::string* error = nullptr);

}  // namespace pel
