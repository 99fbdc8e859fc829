#pragma once
// Blanks as the host platforms see them: every Unicode white-space character, among them the
// no-break space (U+00A0) and the full-width space (U+3000) that Chinese texts carry.
#include <string>
#include <string_view>

namespace pel {

/// `utf8` without the white space at either end.
std::string TrimBlanks(std::string_view utf8);
/// Empty, or nothing but white space.
bool IsBlank(std::string_view utf8);

}  // namespace pel
