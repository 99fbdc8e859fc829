#pragma once
// Texts for the UI: glyphs of FontFaces packed into one alpha atlas on the GPU, laid out in
// lines that wrap at the rectangle's width.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Rect.h"
#include "engine/ui/Text.h"

namespace pel {

/// One glyph to draw: where on the screen (pixels from the bottom left) and which part of the
/// atlas (fractions from its bottom left).
struct GlyphQuad {
  Rect screen;
  Rect atlas;
};

class FontAtlas {
 public:
  /// Opens `fontPath`, or when empty the first CJK font of the system that exists.
  explicit FontAtlas(const std::string& fontPath = {});
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  /// False when no font could be opened (then texts are not drawn).
  bool ok() const;
  /// The font file in use; empty when none.
  const std::string& fontPath() const;

  /// Appends the glyphs of `utf8` set at `pixelSize` inside `rect` (screen pixels) with
  /// `alignment`, lines breaking at the rectangle's width when `wrap`. Needs the renderer's
  /// context current (new glyphs are uploaded).
  void Layout(const std::string& utf8, float pixelSize, const Rect& rect, TextAnchor alignment, bool wrap,
              std::vector<GlyphQuad>& out);
  /// The atlas texture's GL name (one red channel holding coverage).
  uint32_t texture() const;
  /// Starts a frame: an atlas that filled up in the last frame is emptied now.
  void BeginFrame();

 private:
  struct State;
  static void Place(const std::vector<GlyphQuad>& quads, const Rect& rect, std::vector<GlyphQuad>& out);
  std::unique_ptr<State> state_;
};

}  // namespace pel
