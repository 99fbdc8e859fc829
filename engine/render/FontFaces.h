#pragma once
// Fonts for texts: a main (CJK) face and a fallback face, opened with FreeType; paragraphs
// shaped with HarfBuzz; glyphs rasterised to coverage bitmaps. Characters the main face lacks
// come from the fallback; characters neither has are reported as face -1 and left out by the
// callers. Needs no GPU.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pel {

/// One shaped glyph: which face (0 main, 1 fallback, -1 none), which glyph, and how far it
/// moves the pen, in pixels.
struct ShapedGlyph {
  int face = 0;
  uint32_t glyph = 0;
  float advance = 0;
  float offsetX = 0;
  float offsetY = 0;
  bool space = false;
};

/// A glyph's coverage (0 to 255), rows from the top; `left` and `top` place it from the pen on
/// the baseline (top is up).
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::vector<uint8_t> coverage;
};

class FontFaces {
 public:
  /// Opens `fontPath`, or when empty the first CJK font of the system that exists.
  explicit FontFaces(const std::string& fontPath = {});
  ~FontFaces();
  FontFaces(const FontFaces&) = delete;
  FontFaces& operator=(const FontFaces&) = delete;

  /// False when no main face could be opened (then nothing can be written).
  bool ok() const;
  /// The main face's file; empty when none.
  const std::string& fontPath() const;

  /// The glyphs of one paragraph (no line breaks) at `pixelSize`.
  std::vector<ShapedGlyph> Shape(const std::string& paragraph, int pixelSize);
  /// Distance from the top of a line to its baseline, and from one baseline to the next, in
  /// pixels at `pixelSize`.
  float Ascender(int pixelSize);
  float LineHeight(int pixelSize);
  /// Rasterises a glyph; false when the face cannot (then `out` is empty).
  bool Render(int face, uint32_t glyph, int pixelSize, GlyphBitmap& out);

  /// Breaks glyphs into lines no wider than `width` pixels, after the last space where one is.
  static std::vector<std::vector<ShapedGlyph>> Wrap(const std::vector<ShapedGlyph>& glyphs, float width);
  /// The system CJK fonts looked for, in order.
  static const std::vector<std::string>& CjkFontCandidates();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pel
