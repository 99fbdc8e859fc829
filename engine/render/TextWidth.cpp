/*
 * Splits a text at its line feeds, shapes each line and returns the largest sum of glyph advances.
 */
#include "engine/render/TextWidth.h"

#include <algorithm>

#include "engine/render/FontFaces.h"

namespace pel {

std::optional<float> ShapedTextWidth(const std::string& utf8, int fontSize) {
  // Opened once: opening a CJK font costs milliseconds.
  static FontFaces faces;
  if (!faces.ok() || fontSize < 1) return std::nullopt;
  float widest = 0;
  size_t start = 0;
  while (start <= utf8.size()) {
    // The last line ends at the text's size, and the next start then passes it and stops the loop.
    // An empty text makes one pass and gives 0.
    size_t end = std::min(utf8.find('\n', start), utf8.size());
    float width = 0;
    for (const ShapedGlyph& glyph : faces.Shape(utf8.substr(start, end - start), fontSize)) width += glyph.advance;
    widest = std::max(widest, width);
    start = end + 1;
  }
  return widest;
}

}  // namespace pel
