/*
 * Opens a main font and a fallback, and turns text into positioned glyphs, wrapped lines and
 * coverage bitmaps. Shape runs HarfBuzz on the main face and tries the fallback for characters it
 * lacks; each glyph records its face, which Render needs to find the right bitmap. Both faces are
 * shared by all calls and hold one pixel size at a time, so each method sets the size before it
 * reads from a face.
 */
#include "engine/render/FontFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace pel {
namespace {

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
    // Skips the work when the size is unchanged. After a real change HarfBuzz must be told, or it
    // would keep shaping with the old scale.
    if (!face || size == pixels) return;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    hb_ft_font_changed(font);
    size = pixels;
  }
  void Close() {
    // The HarfBuzz font holds its own reference to the face, so both must be released, and before
    // the library is.
    if (font) hb_font_destroy(font);
    if (face) FT_Done_Face(face);
  }
};

// Decodes the UTF-8 character starting at byte i; bytes past the end read as 0. E4 B8 AD gives
// 0x4000 + 0xE00 + 0x2D = 0x4E2D.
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

struct FontFaces::State {
  FT_Library library = nullptr;
  Face faces[2];
  std::string path;
};

FontFaces::FontFaces(const std::string& fontPath) : state_(std::make_unique<State>()) {
  if (FT_Init_FreeType(&state_->library) != 0) return;
  std::string main = fontPath.empty() ? FirstExisting(CjkFontCandidates()) : fontPath;
  // The main face decides ok(), and the path is recorded only once it has opened. The fallback may
  // fail to open; Shape then goes without it.
  if (!state_->faces[0].Open(state_->library, main)) return;
  state_->path = main;
  state_->faces[1].Open(state_->library, FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}));
}

FontFaces::~FontFaces() {
  for (Face& face : state_->faces) face.Close();
  if (state_->library) FT_Done_FreeType(state_->library);
}

bool FontFaces::ok() const { return state_->faces[0].face != nullptr; }
const std::string& FontFaces::fontPath() const { return state_->path; }

std::vector<ShapedGlyph> FontFaces::Shape(const std::string& paragraph, int size) {
  std::vector<ShapedGlyph> out;
  if (paragraph.empty() || !ok()) return out;
  Face* faces = state_->faces;
  faces[0].SetSize(size);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, paragraph.data(), static_cast<int>(paragraph.size()), 0, static_cast<int>(paragraph.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(faces[0].font, buffer, nullptr, 0);
  unsigned count = 0;
  hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  for (unsigned i = 0; i < count; ++i) {
    // For UTF-8 input the cluster is a byte offset into the paragraph, while the codepoint field
    // holds a glyph index after shaping.
    uint32_t codepoint = DecodeAt(paragraph, infos[i].cluster);
    // Positions come in 64ths of a pixel: an advance of 896 is 14 pixels.
    ShapedGlyph g{0, infos[i].codepoint, static_cast<float>(positions[i].x_advance) / 64, static_cast<float>(positions[i].x_offset) / 64,
                  static_cast<float>(positions[i].y_offset) / 64, codepoint == ' ' || codepoint == '\t'};
    // Glyph 0 means the main face lacks the character. The fallback is looked up by character
    // without shaping, so its offsets are 0.
    if (g.glyph == 0 && faces[1].face) {
      uint32_t fallback = FT_Get_Char_Index(faces[1].face, codepoint);
      faces[1].SetSize(size);
      if (fallback && FT_Load_Glyph(faces[1].face, fallback, FT_LOAD_DEFAULT) == 0) {
        g = {1, fallback, static_cast<float>(faces[1].face->glyph->advance.x) / 64, 0, 0, g.space};
      }
    }
    // Neither face has it: -1 tells callers to draw nothing, while the advance still holds the
    // space.
    if (g.glyph == 0) g.face = -1;
    out.push_back(g);
  }
  hb_buffer_destroy(buffer);
  return out;
}

float FontFaces::Ascender(int size) {
  if (!ok()) return 0;
  state_->faces[0].SetSize(size);
  return static_cast<float>(state_->faces[0].face->size->metrics.ascender) / 64;
}

float FontFaces::LineHeight(int size) {
  if (!ok()) return 0;
  state_->faces[0].SetSize(size);
  return static_cast<float>(state_->faces[0].face->size->metrics.height) / 64;
}

bool FontFaces::Render(int faceIndex, uint32_t glyph, int size, GlyphBitmap& out) {
  out = GlyphBitmap{};
  if (faceIndex < 0 || faceIndex > 1 || !state_->faces[faceIndex].face) return false;
  Face& face = state_->faces[faceIndex];
  face.SetSize(size);
  if (FT_Load_Glyph(face.face, glyph, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(face.face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bitmap = face.face->glyph->bitmap;
  out.left = face.face->glyph->bitmap_left;
  out.top = face.face->glyph->bitmap_top;
  // A glyph without grey pixels, such as a space, succeeds with width 0, which is different from a
  // failed load.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return true;
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.coverage.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    // A negative pitch stores the rows bottom first.
    int row = bitmap.pitch >= 0 ? y : out.height - 1 - y;
    // Copied row by row because FreeType may pad its rows, while coverage is packed at exactly
    // width bytes each.
    std::memcpy(out.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width),
                bitmap.buffer + static_cast<ptrdiff_t>(row) * std::abs(bitmap.pitch), static_cast<size_t>(out.width));
  }
  return true;
}

std::vector<std::vector<ShapedGlyph>> FontFaces::Wrap(const std::vector<ShapedGlyph>& glyphs, float width) {
  std::vector<std::vector<ShapedGlyph>> lines(1);
  float x = 0;
  for (const ShapedGlyph& g : glyphs) {
    std::vector<ShapedGlyph>& line = lines.back();
    // Spaces do not start a new line but hang past the edge, and the half pixel forgives rounding.
    // A glyph wider than the whole line still gets placed, since an empty line takes anything.
    if (!line.empty() && !g.space && x + g.advance > width + 0.5f) {
      std::vector<ShapedGlyph> carried;
      auto lastSpace = std::find_if(line.rbegin(), line.rend(), [](const ShapedGlyph& p) { return p.space; });
      // Moves the unfinished word down. With advances of 10 and width 40, "ab cd" overflows at d:
      // the line keeps "ab " and c is carried, giving "cd". Without a space to break at, as in
      // Chinese text, the line ends right before the glyph.
      if (lastSpace != line.rend() && lastSpace != line.rbegin()) {
        carried.assign(lastSpace.base(), line.end());
        line.erase(lastSpace.base(), line.end());
      }
      lines.push_back(std::move(carried));
      x = 0;
      for (const ShapedGlyph& c : lines.back()) x += c.advance;
    }
    lines.back().push_back(g);
    x += g.advance;
  }
  return lines;
}

const std::vector<std::string>& FontFaces::CjkFontCandidates() {
  // In order of preference, as the constructor takes the first one that exists.
  static const std::vector<std::string> candidates = {
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
  };
  return candidates;
}

}  // namespace pel
