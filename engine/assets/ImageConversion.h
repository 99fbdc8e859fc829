#pragma once
// Pictures to and from their file forms: PNG and JPEG decoding into textures whose pixels stay
// readable, PNG and JPEG encoding.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace pel {

/// Pictures wider or higher than this, or with more pixels than kMaxImagePixels, are refused
/// before they are decoded, so a hostile file cannot make the decoder allocate gigabytes.
inline constexpr int kMaxImageSide = 8192;
inline constexpr int64_t kMaxImagePixels = 8192LL * 4096LL;

/// The picture in `bytes` (PNG or JPEG, told by their signatures) as an RGBA texture named
/// `name`; null with `error` set when the bytes are no such picture, are cut short or exceed
/// the size caps.
std::shared_ptr<Texture> DecodeImage(const std::string& bytes, const std::string& name = {},
                                     std::string* error = nullptr);

/// Replaces the size and pixels of `texture` with the picture in `bytes`; false (texture
/// unchanged, one log line) when the bytes cannot be decoded.
bool LoadImage(Texture& texture, const std::string& bytes);

/// The texture as PNG file bytes; empty for an empty texture.
std::string EncodeToPNG(const Texture& texture);
/// The texture as JPEG file bytes at `quality` (1 to 100); empty for an empty texture.
std::string EncodeToJPG(const Texture& texture, int quality = 90);

}  // namespace pel
