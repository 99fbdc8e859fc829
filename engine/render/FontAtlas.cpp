/*
 * Sets texts as quads over a single GL texture that fills with glyphs as they are needed. `Layout`
 * looks a text up among the finished layouts or has `LayoutAtOrigin` shape, wrap and align it,
 * fetching each glyph's place through `SlotFor`; `Place` then shifts the quads to the rectangle.
 * Slots, layouts and texture belong together, since cached quads hold atlas coordinates, so
 * `Reset` empties them at once. `BeginFrame` has to run before the frame's first `Layout`, as a
 * reset makes quads handed out earlier point at the wrong glyphs.
 */
#include "engine/render/FontAtlas.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/render/FontFaces.h"

namespace pel {
namespace {

constexpr int kAtlasSize = 2048;
// Checked in `BeginFrame` only, so a single frame may go beyond it.
constexpr size_t kMaxLayouts = 1024;

// A glyph's texels in the atlas and its offsets from the pen. A width of 0 marks a glyph with
// nothing to draw.
struct Slot {
  int x = 0, y = 0, width = 0, height = 0;
  int left = 0, top = 0;
};

}  // namespace

struct FontAtlas::State {
  explicit State(const std::string& fontPath) : faces(fontPath) {}
  FontFaces faces;
  GLuint texture = 0;
  // Glyphs fill rows called shelves: the next free column, the current shelf's first row, and the
  // tallest glyph on it so far.
  int shelfX = 0, shelfY = 0, shelfHeight = 0;
  bool full = false;
  std::unordered_map<uint64_t, Slot> slots;
  std::unordered_map<std::string, std::vector<GlyphQuad>> layouts;

  static uint64_t Key(int face, uint32_t glyph, int size) {
    // Face in the top byte, size in bits 32 to 47, glyph below: face 1, size 16, glyph 5 gives
    // 0x0100001000000005. The face must not be -1.
    return (static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(size & 0xffff) << 32) | glyph;
  }

  void Reset() {
    slots.clear();
    layouts.clear();
    shelfX = shelfY = shelfHeight = 0;
    full = false;
    std::vector<uint8_t> zero(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are tightly packed bytes; GL's default alignment of 4 would misread widths that are not
    // multiples of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
  }

  /// The glyph's place in the atlas, rasterised on first use; null when the atlas is full.
  const Slot* SlotFor(int face, uint32_t glyph, int size) {
    uint64_t key = Key(face, glyph, size);
    if (auto it = slots.find(key); it != slots.end()) return &it->second;
    Slot slot;
    GlyphBitmap bitmap;
    if (faces.Render(face, glyph, size, bitmap) && bitmap.width > 0) {
      slot.width = bitmap.width;
      slot.height = bitmap.height;
      slot.left = bitmap.left;
      slot.top = bitmap.top;
      // Nothing is stored on failure, so the glyph is tried again when next asked for.
      if (!Place(slot)) return nullptr;
      glBindTexture(GL_TEXTURE_2D, texture);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, slot.width, slot.height, GL_RED, GL_UNSIGNED_BYTE, bitmap.coverage.data());
    }
    // Blank and failed glyphs are stored too, with width 0, which saves rasterising them again.
    // The pointer survives later insertions, but not `Reset`.
    return &slots.emplace(key, slot).first->second;
  }

  bool Place(Slot& slot) {
    // The extra texel leaves a gap between neighbours, so linear filtering does not blend them. A
    // glyph too big for an empty atlas does not set `full`, as a reset would not make room for it.
    if (slot.width + 1 > kAtlasSize || slot.height + 1 > kAtlasSize) return false;
    // With `shelfX` at 2000, a glyph 60 wide would need 2061 columns and opens a new shelf below
    // the tallest glyph of this one.
    if (shelfX + slot.width + 1 > kAtlasSize) {
      shelfY += shelfHeight;
      shelfX = shelfHeight = 0;
    }
    if (shelfY + slot.height + 1 > kAtlasSize) {
      full = true;
      return false;
    }
    slot.x = shelfX;
    slot.y = shelfY;
    shelfX += slot.width + 1;
    shelfHeight = std::max(shelfHeight, slot.height + 1);
    return true;
  }

  std::vector<GlyphQuad> LayoutAtOrigin(const std::string& utf8, int size, Vec2 box, TextAnchor alignment, bool wrap) {
    const float width = wrap ? box.x : std::numeric_limits<float>::infinity();
    std::vector<std::vector<ShapedGlyph>> lines;
    size_t start = 0;
    // The `<=` lets a text that is empty after its last newline still pass a final empty paragraph
    // on.
    while (start <= utf8.size()) {
      size_t end = utf8.find('\n', start);
      if (end == std::string::npos) end = utf8.size();
      for (auto& line : FontFaces::Wrap(faces.Shape(utf8.substr(start, end - start), size), width)) lines.push_back(std::move(line));
      start = end + 1;
    }
    float ascender = faces.Ascender(size);
    float lineHeight = faces.LineHeight(size);
    float total = lineHeight * static_cast<float>(lines.size());
    // Relies on `TextAnchor` running row by row from the top, three columns each: 5 is column 2,
    // row 1, the right of the middle row.
    int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    // y points up here. For a box 100 high and 40 of text, the top lies at 100, 70 or 40.
    float top = row == 0 ? box.y : row == 1 ? (box.y + total) / 2 : total;
    std::vector<GlyphQuad> quads;
    for (size_t l = 0; l < lines.size(); ++l) {
      float lineWidth = 0;
      for (const ShapedGlyph& g : lines[l]) lineWidth += g.advance;
      // A line wider than the box gets a negative x when centred or right aligned, and so sticks
      // out on the left.
      float x = column == 0 ? 0 : column == 1 ? (box.x - lineWidth) / 2 : box.x - lineWidth;
      float baseline = std::round(top - ascender - lineHeight * static_cast<float>(l));
      for (const ShapedGlyph& g : lines[l]) {
        // A character no face has draws nothing, yet its advance still moves the pen.
        const Slot* slot = g.face >= 0 ? SlotFor(g.face, g.glyph, size) : nullptr;
        if (slot && slot->width > 0) {
          Rect screen{std::round(x + g.offsetX) + static_cast<float>(slot->left),
                      baseline + g.offsetY + static_cast<float>(slot->top - slot->height), static_cast<float>(slot->width),
                      static_cast<float>(slot->height)};
          const float s = static_cast<float>(kAtlasSize);
          // Slots count rows from the first one uploaded, `GlyphQuad` from the bottom: row 0 with
          // height 512 gives y = 0.75.
          Rect atlas{static_cast<float>(slot->x) / s, 1 - static_cast<float>(slot->y + slot->height) / s,
                     static_cast<float>(slot->width) / s, static_cast<float>(slot->height) / s};
          quads.push_back({screen, atlas});
        }
        x += g.advance;
      }
    }
    return quads;
  }
};

FontAtlas::FontAtlas(const std::string& fontPath) : state_(std::make_unique<State>(fontPath)) {
  // Without a font no GL call is made and the texture stays 0, which the destructor checks.
  if (!state_->faces.ok()) return;
  glGenTextures(1, &state_->texture);
  glBindTexture(GL_TEXTURE_2D, state_->texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  state_->Reset();
}

FontAtlas::~FontAtlas() {
  if (state_->texture) glDeleteTextures(1, &state_->texture);
}

bool FontAtlas::ok() const { return state_->faces.ok(); }
const std::string& FontAtlas::fontPath() const { return state_->faces.fontPath(); }
uint32_t FontAtlas::texture() const { return state_->texture; }

void FontAtlas::BeginFrame() {
  if (ok() && (state_->full || state_->layouts.size() > kMaxLayouts)) state_->Reset();
}

void FontAtlas::Layout(const std::string& utf8, float pixelSize, const Rect& rect, TextAnchor alignment, bool wrap,
                       std::vector<GlyphQuad>& out) {
  if (!ok() || utf8.empty()) return;
  int size = std::clamp(static_cast<int>(std::lround(pixelSize)), 1, 512);
  std::string key = utf8;
  // Keeps text and size apart: otherwise "a1" at size 2 and "a" at size 12 would both begin
  // "a12:".
  key += '\0';
  // The position is left out, so a text that moves reuses its layout, as do rectangles whose sizes
  // round to the same pixels.
  key += std::to_string(size) + ":" + std::to_string(std::lround(rect.width)) + ":" + std::to_string(std::lround(rect.height)) + ":" +
         std::to_string(static_cast<int>(alignment)) + (wrap ? "" : ":overflow");
  auto it = state_->layouts.find(key);
  if (it == state_->layouts.end()) {
    auto quads = state_->LayoutAtOrigin(utf8, size, rect.size(), alignment, wrap);
    // A layout made while the atlas overflowed misses glyphs; it is not kept.
    if (state_->full) return Place(quads, rect, out);
    it = state_->layouts.emplace(std::move(key), std::move(quads)).first;
  }
  Place(it->second, rect, out);
}

void FontAtlas::Place(const std::vector<GlyphQuad>& quads, const Rect& rect, std::vector<GlyphQuad>& out) {
  // Whole pixels keep glyphs sharp.
  const float x = std::round(rect.x), y = std::round(rect.y);
  for (const GlyphQuad& q : quads) out.push_back({{x + q.screen.x, y + q.screen.y, q.screen.width, q.screen.height}, q.atlas});
}

}  // namespace pel
