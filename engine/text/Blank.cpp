#include "engine/text/Blank.h"

#include <cstdint>

namespace pel {
namespace {

bool IsWhiteSpace(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

/// The code point starting at `i` and its length in bytes; a byte that starts no valid
/// character reads as itself, one byte long, and is never white space.
uint32_t Decode(std::string_view s, size_t i, size_t& length) {
  auto byte = static_cast<unsigned char>(s[i]);
  length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + length > s.size()) {
    length = 1;
    return byte < 0x80 ? byte : 0xFFFD;
  }
  uint32_t c = length == 1 ? byte : byte & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) {
      length = 1;
      return 0xFFFD;
    }
    c = (c << 6) | (next & 0x3F);
  }
  return c;
}

}  // namespace

std::string TrimBlanks(std::string_view utf8) {
  size_t first = utf8.size();
  size_t end = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t length = 0;
    uint32_t c = Decode(utf8, i, length);
    if (!IsWhiteSpace(c)) {
      if (first == utf8.size()) first = i;
      end = i + length;
    }
    i += length;
  }
  return first < end ? std::string(utf8.substr(first, end - first)) : std::string();
}

bool IsBlank(std::string_view utf8) { return TrimBlanks(utf8).empty(); }

}  // namespace pel
