#include "engine/render/FontAtlas.h"

#include <epoxy/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

namespace pel {
namespace {

constexpr int kAtlasSize = 2048;
constexpr size_t kMaxLayouts = 1024;

struct Face {
  FT_Face face = nullptr;
  hb_font_t* font = nullptr;
  int size = 0;

  bool Open(FT_Library library, const std::string& path) {
    if (path.empty() || FT_New_Face(library, path.c_str(), 0, &face) != 0) return false;
    font = hb_ft_font_create_referenced(face);
    return true;
  }
  void SetSize(int pixels) {
    if (!face || size == pixels) return;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    hb_ft_font_changed(font);
    size = pixels;
  }
  void Close() {
    if (font) hb_font_destroy(font);
    if (face) FT_Done_Face(face);
  }
};

struct Slot {
  int x = 0, y = 0, width = 0, height = 0;
  int left = 0, top = 0;
};

/// A shaped glyph on a line: which face, which glyph, and how far it moves the pen.
struct Placed {
  int face = 0;
  uint32_t glyph = 0;
  float advance = 0;
  float offsetX = 0;
  float offsetY = 0;
  bool space = false;
};

uint32_t DecodeAt(const std::string& s, size_t i) {
  auto byte = [&](size_t k) { return k < s.size() ? static_cast<uint8_t>(s[k]) : 0u; };
  uint32_t b = byte(i);
  if (b < 0x80) return b;
  if ((b >> 5) == 6) return ((b & 31) << 6) | (byte(i + 1) & 63);
  if ((b >> 4) == 14) return ((b & 15) << 12) | ((byte(i + 1) & 63) << 6) | (byte(i + 2) & 63);
  return ((b & 7) << 18) | ((byte(i + 1) & 63) << 12) | ((byte(i + 2) & 63) << 6) | (byte(i + 3) & 63);
}

std::string FirstExisting(const std::vector<std::string>& paths) {
  std::error_code ec;
  for (const std::string& p : paths) {
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

}  // namespace

struct FontAtlas::State {
  FT_Library library = nullptr;
  Face faces[2];
  std::string path;
  GLuint texture = 0;
  int shelfX = 0, shelfY = 0, shelfHeight = 0;
  bool full = false;
  std::unordered_map<uint64_t, Slot> slots;
  std::unordered_map<std::string, std::vector<GlyphQuad>> layouts;

  static uint64_t Key(int face, uint32_t glyph, int size) {
    return (static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(size & 0xffff) << 32) | glyph;
  }

  void Reset() {
    slots.clear();
    layouts.clear();
    shelfX = shelfY = shelfHeight = 0;
    full = false;
    std::vector<uint8_t> zero(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
  }

  /// The glyph's place in the atlas, rasterised on first use; null when the atlas is full.
  const Slot* SlotFor(int faceIndex, uint32_t glyph, int size) {
    uint64_t key = Key(faceIndex, glyph, size);
    if (auto it = slots.find(key); it != slots.end()) return &it->second;
    Face& face = faces[faceIndex];
    face.SetSize(size);
    Slot slot;
    if (FT_Load_Glyph(face.face, glyph, FT_LOAD_DEFAULT) == 0 && FT_Render_Glyph(face.face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bitmap = face.face->glyph->bitmap;
      slot.width = static_cast<int>(bitmap.width);
      slot.height = static_cast<int>(bitmap.rows);
      slot.left = face.face->glyph->bitmap_left;
      slot.top = face.face->glyph->bitmap_top;
      if (slot.width > 0 && slot.height > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        if (!Place(slot)) return nullptr;
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, std::abs(bitmap.pitch));
        glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, slot.width, slot.height, GL_RED, GL_UNSIGNED_BYTE, bitmap.buffer);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      } else {
        slot.width = slot.height = 0;
      }
    }
    return &slots.emplace(key, slot).first->second;
  }

  bool Place(Slot& slot) {
    if (slot.width + 1 > kAtlasSize || slot.height + 1 > kAtlasSize) return false;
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

  /// The paragraph's glyphs, each from the main font or, where it has none, the fallback.
  std::vector<Placed> Shape(const std::string& paragraph, int size) {
    std::vector<Placed> out;
    if (paragraph.empty()) return out;
    faces[0].SetSize(size);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, paragraph.data(), static_cast<int>(paragraph.size()), 0, static_cast<int>(paragraph.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(faces[0].font, buffer, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
      uint32_t codepoint = DecodeAt(paragraph, infos[i].cluster);
      Placed p{0, infos[i].codepoint, static_cast<float>(positions[i].x_advance) / 64, static_cast<float>(positions[i].x_offset) / 64,
               static_cast<float>(positions[i].y_offset) / 64, codepoint == ' ' || codepoint == '\t'};
      if (p.glyph == 0 && faces[1].face) {
        uint32_t fallback = FT_Get_Char_Index(faces[1].face, codepoint);
        faces[1].SetSize(size);
        if (fallback && FT_Load_Glyph(faces[1].face, fallback, FT_LOAD_DEFAULT) == 0) {
          p = {1, fallback, static_cast<float>(faces[1].face->glyph->advance.x) / 64, 0, 0, p.space};
        }
      }
      if (p.glyph == 0) p.face = -1;
      out.push_back(p);
    }
    hb_buffer_destroy(buffer);
    return out;
  }

  /// Breaks the glyphs into lines no wider than `width`, after the last space where one is.
  static std::vector<std::vector<Placed>> Wrap(const std::vector<Placed>& glyphs, float width) {
    std::vector<std::vector<Placed>> lines(1);
    float x = 0;
    for (const Placed& g : glyphs) {
      std::vector<Placed>& line = lines.back();
      if (!line.empty() && !g.space && x + g.advance > width + 0.5f) {
        std::vector<Placed> carried;
        auto lastSpace = std::find_if(line.rbegin(), line.rend(), [](const Placed& p) { return p.space; });
        if (lastSpace != line.rend() && lastSpace != line.rbegin()) {
          carried.assign(lastSpace.base(), line.end());
          line.erase(lastSpace.base(), line.end());
        }
        lines.push_back(std::move(carried));
        x = 0;
        for (const Placed& c : lines.back()) x += c.advance;
      }
      lines.back().push_back(g);
      x += g.advance;
    }
    return lines;
  }

  std::vector<GlyphQuad> LayoutAtOrigin(const std::string& utf8, int size, Vec2 box, TextAnchor alignment) {
    std::vector<std::vector<Placed>> lines;
    size_t start = 0;
    while (start <= utf8.size()) {
      size_t end = utf8.find('\n', start);
      if (end == std::string::npos) end = utf8.size();
      for (auto& line : Wrap(Shape(utf8.substr(start, end - start), size), box.x)) lines.push_back(std::move(line));
      start = end + 1;
    }
    faces[0].SetSize(size);
    const auto& metrics = faces[0].face->size->metrics;
    float ascender = static_cast<float>(metrics.ascender) / 64;
    float lineHeight = static_cast<float>(metrics.height) / 64;
    float total = lineHeight * static_cast<float>(lines.size());
    int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    float top = row == 0 ? box.y : row == 1 ? (box.y + total) / 2 : total;
    std::vector<GlyphQuad> quads;
    for (size_t l = 0; l < lines.size(); ++l) {
      float lineWidth = 0;
      for (const Placed& g : lines[l]) lineWidth += g.advance;
      float x = column == 0 ? 0 : column == 1 ? (box.x - lineWidth) / 2 : box.x - lineWidth;
      float baseline = std::round(top - ascender - lineHeight * static_cast<float>(l));
      for (const Placed& g : lines[l]) {
        const Slot* slot = g.face >= 0 ? SlotFor(g.face, g.glyph, size) : nullptr;
        if (slot && slot->width > 0) {
          Rect screen{std::round(x + g.offsetX) + static_cast<float>(slot->left),
                      baseline + g.offsetY + static_cast<float>(slot->top - slot->height), static_cast<float>(slot->width),
                      static_cast<float>(slot->height)};
          const float s = static_cast<float>(kAtlasSize);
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

FontAtlas::FontAtlas(const std::string& fontPath) : state_(std::make_unique<State>()) {
  if (FT_Init_FreeType(&state_->library) != 0) return;
  std::string main = fontPath.empty() ? FirstExisting(CjkFontCandidates()) : fontPath;
  if (!state_->faces[0].Open(state_->library, main)) return;
  state_->path = main;
  state_->faces[1].Open(state_->library, FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}));
  glGenTextures(1, &state_->texture);
  glBindTexture(GL_TEXTURE_2D, state_->texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  state_->Reset();
}

FontAtlas::~FontAtlas() {
  for (Face& face : state_->faces) face.Close();
  if (state_->library) FT_Done_FreeType(state_->library);
  if (state_->texture) glDeleteTextures(1, &state_->texture);
}

bool FontAtlas::ok() const { return state_->faces[0].face != nullptr; }
const std::string& FontAtlas::fontPath() const { return state_->path; }
uint32_t FontAtlas::texture() const { return state_->texture; }

void FontAtlas::BeginFrame() {
  if (ok() && (state_->full || state_->layouts.size() > kMaxLayouts)) state_->Reset();
}

void FontAtlas::Layout(const std::string& utf8, float pixelSize, const Rect& rect, TextAnchor alignment, std::vector<GlyphQuad>& out) {
  if (!ok() || utf8.empty()) return;
  int size = std::clamp(static_cast<int>(std::lround(pixelSize)), 1, 512);
  std::string key = utf8;
  key += '\0';
  key += std::to_string(size) + ":" + std::to_string(std::lround(rect.width)) + ":" + std::to_string(std::lround(rect.height)) + ":" +
         std::to_string(static_cast<int>(alignment));
  auto it = state_->layouts.find(key);
  if (it == state_->layouts.end()) {
    auto quads = state_->LayoutAtOrigin(utf8, size, rect.size(), alignment);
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

const std::vector<std::string>& FontAtlas::CjkFontCandidates() {
  static const std::vector<std::string> candidates = {
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
  };
  return candidates;
}

}  // namespace pel
