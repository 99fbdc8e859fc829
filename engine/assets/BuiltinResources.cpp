/*
 * Draws the program's own icons from filled rectangles and finds them by name. The first call to
 * either public function paints the whole set into one static list; later calls search that list
 * and share the same textures.
 */
#include "engine/assets/BuiltinResources.h"

#include <algorithm>
#include <utility>

namespace pel {
namespace {

constexpr int kIconSize = 64;
constexpr uint32_t kClear = 0x00000000;
constexpr int kSignalLevels = 4;

using Registry = std::vector<std::pair<std::string, std::shared_ptr<Texture>>>;

/// Paints the pixels x0 <= x < x1, y0 <= y < y1 (rows counted from the top), clipped to `t`.
void Fill(Texture& t, int x0, int y0, int x1, int y1, uint32_t rgba) {
  // Clamping both ends means a rectangle partly outside paints only its inner part, and an empty
  // or reversed one paints nothing.
  for (int y = std::max(y0, 0); y < std::min(y1, t.height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, t.width); ++x) {
      uint8_t* p = &t.pixels[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
      // Colours are 0xRRGGBBAA: 0xFF8A00FF is stored as 255, 138, 0, 255. Pixels are replaced, not
      // blended, so kClear erases.
      p[0] = static_cast<uint8_t>(rgba >> 24);
      p[1] = static_cast<uint8_t>(rgba >> 16);
      p[2] = static_cast<uint8_t>(rgba >> 8);
      p[3] = static_cast<uint8_t>(rgba);
    }
  }
}

std::shared_ptr<Texture> DefaultTexture(const std::string& name) {
  auto t = Texture::Solid(kIconSize, kIconSize, 0x9A9A9AFF, name);
  Fill(*t, 2, 2, kIconSize - 2, kIconSize - 2, 0xC8C8C8FF);
  return t;
}

/// Three bars rising from left to right, the first `level` of them lit.
std::shared_ptr<Texture> SignalIcon(int level, const std::string& name) {
  auto t = Texture::Solid(kIconSize, kIconSize, kClear, name);
  for (int bar = 0; bar < kSignalLevels - 1; ++bar) {
    int left = 8 + bar * 18;
    // Bars start at x = 8, 26 and 44 with tops at y = 40, 24 and 8, all ending at 56. Level 0
    // lights none and level 3 all; unlit bars are white at alpha 77.
    Fill(*t, left, 40 - bar * 16, left + 12, 56, bar < level ? 0xFFFFFFFF : 0xFFFFFF4D);
  }
  return t;
}

/// A speech bubble with three dots: an outline when off, filled when on.
std::shared_ptr<Texture> CommentIcon(bool on, const std::string& name) {
  const uint32_t ink = on ? 0xFF8A00FF : 0xB4B4B4FF;
  auto t = Texture::Solid(kIconSize, kIconSize, kClear, name);
  Fill(*t, 6, 10, 58, 44, ink);
  // Erasing the inside leaves a border 4 pixels wide.
  if (!on) Fill(*t, 10, 14, 54, 40, kClear);
  // The tail narrows by one pixel a row, from 12 wide at y = 44 to 1 wide at y = 55.
  for (int row = 0; row < 12; ++row) Fill(*t, 14, 44 + row, 26 - row, 45 + row, ink);
  for (int dot = 0; dot < 3; ++dot) Fill(*t, 18 + dot * 12, 24, 24 + dot * 12, 30, on ? 0xFFFFFFFF : ink);
  return t;
}

Registry MakeRegistry() {
  Registry r;
  r.emplace_back("Textures/DefaultTex", DefaultTexture("Textures/DefaultTex"));
  for (int level = 0; level < kSignalLevels; ++level) {
    std::string name = "Textures/Signal" + std::to_string(level);
    r.emplace_back(name, SignalIcon(level, name));
  }
  for (bool on : {false, true}) {
    std::string name = std::string("Textures/Comment") + (on ? "1" : "0");
    r.emplace_back(name, CommentIcon(on, name));
  }
  return r;
}

const Registry& Builtins() {
  static const Registry registry = MakeRegistry();
  return registry;
}

}  // namespace

// The match is exact, case included, unlike asset names in a bundle.
std::shared_ptr<Texture> BuiltinTexture(const std::string& path) {
  for (const auto& [name, texture] : Builtins()) {
    if (name == path) return texture;
  }
  return nullptr;
}

std::vector<std::string> BuiltinTextureNames() {
  std::vector<std::string> names;
  for (const auto& entry : Builtins()) names.push_back(entry.first);
  return names;
}

}  // namespace pel
