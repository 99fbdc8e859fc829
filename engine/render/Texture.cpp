/*
 * Builds single-colour pictures, spreading the packed colour from its high byte down: 0xFF8000FF
 * gives the bytes 255, 128, 0, 255.
 */
#include "engine/render/Texture.h"

namespace pel {

std::shared_ptr<Texture> Texture::Solid(int width, int height, uint32_t rgba, std::string name) {
  auto t = std::make_shared<Texture>();
  t->name = std::move(name);
  // A negative size counts as zero and yields a picture without pixels.
  t->width = width > 0 ? width : 0;
  t->height = height > 0 ? height : 0;
  t->pixels.resize(static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4);
  for (size_t i = 0; i < t->pixels.size(); i += 4) {
    t->pixels[i] = static_cast<uint8_t>(rgba >> 24);
    t->pixels[i + 1] = static_cast<uint8_t>(rgba >> 16);
    t->pixels[i + 2] = static_cast<uint8_t>(rgba >> 8);
    t->pixels[i + 3] = static_cast<uint8_t>(rgba);
  }
  return t;
}

}  // namespace pel
