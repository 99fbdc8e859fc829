#pragma once
// How wide a text is once shaped with the UI's font (the system's first CJK font), for layouts
// that size a rectangle to its text. Needs no GPU. Main thread only.
#include <optional>
#include <string>

namespace pel {

/// The width, in layout units, of the longest line of `utf8` set at `fontSize`; none when no
/// font can be opened.
std::optional<float> ShapedTextWidth(const std::string& utf8, int fontSize);

}  // namespace pel
