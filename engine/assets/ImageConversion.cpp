#include "engine/assets/ImageConversion.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>

#include "engine/core/Debug.h"

namespace pel {
namespace {

void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool CheckSize(const std::string& bytes, std::string* error) {
  if (bytes.empty()) return Fail(error, "no bytes");
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return Fail(error, "file too large");
  int w = 0, h = 0, channels = 0;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  if (!stbi_info_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &channels)) {
    return Fail(error, std::string("not a PNG or JPEG picture (") + stbi_failure_reason() + ")");
  }
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide ||
      static_cast<int64_t>(w) * h > kMaxImagePixels) {
    return Fail(error, "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels exceeds the size cap");
  }
  return true;
}

}  // namespace

std::shared_ptr<Texture> DecodeImage(const std::string& bytes, const std::string& name, std::string* error) {
  if (!CheckSize(bytes, error)) return nullptr;
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) {
    Fail(error, std::string("picture does not decode (") + stbi_failure_reason() + ")");
    return nullptr;
  }
  auto texture = std::make_shared<Texture>();
  texture->name = name;
  texture->width = w;
  texture->height = h;
  texture->pixels.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return texture;
}

bool LoadImage(Texture& texture, const std::string& bytes) {
  std::string error;
  auto decoded = DecodeImage(bytes, texture.name, &error);
  if (!decoded) {
    Debug::LogError("picture not loaded: " + error);
    return false;
  }
  texture.width = decoded->width;
  texture.height = decoded->height;
  texture.pixels = std::move(decoded->pixels);
  texture.MarkChanged();
  return true;
}

std::string EncodeToPNG(const Texture& texture) {
  std::string out;
  if (texture.empty() || texture.pixels.size() < static_cast<size_t>(texture.width) * texture.height * 4) return out;
  stbi_write_png_to_func(AppendBytes, &out, texture.width, texture.height, 4, texture.pixels.data(), texture.width * 4);
  return out;
}

std::string EncodeToJPG(const Texture& texture, int quality) {
  std::string out;
  if (texture.empty() || texture.pixels.size() < static_cast<size_t>(texture.width) * texture.height * 4) return out;
  stbi_write_jpg_to_func(AppendBytes, &out, texture.width, texture.height, 4, texture.pixels.data(),
                         std::clamp(quality, 1, 100));
  return out;
}

}  // namespace pel
