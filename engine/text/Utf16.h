#pragma once
// Text lengths and cuts counted in UTF-16 units, as the host platforms count them, on UTF-8
// text. A character outside the basic plane counts two units and is never cut in half.
// Bytes that are not valid UTF-8 count one unit each and are kept as they are.
#include <cstddef>
#include <string>
#include <string_view>

namespace pel {

/// Number of UTF-16 units of `utf8`.
size_t Utf16Length(std::string_view utf8);

/// The part of `utf8` from unit `start` spanning at most `count` units. A character that would
/// be split at either end is left out whole.
std::string Utf16Substring(std::string_view utf8, size_t start, size_t count = std::string::npos);

}  // namespace pel
