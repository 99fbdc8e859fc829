/*
 * Walks UTF-8 text character by character, tracking bytes and UTF-16 units side by side; length
 * and cut share one decoder, so their counts agree.
 */
#include "engine/text/Utf16.h"

namespace pel {
namespace {

/// Byte length and UTF-16 width of the character starting at `i`.
struct Step {
  size_t bytes;
  size_t units;
};

Step NextCharacter(std::string_view s, size_t i) {
  auto byte = static_cast<unsigned char>(s[i]);
  size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
  // A bad lead byte or a truncated character steps by one byte, so the walk still advances.
  if (length == 0 || i + length > s.size()) return {1, 1};
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return {1, 1};
  }
  return {length, length == 4 ? 2u : 1u};
}

}  // namespace

size_t Utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    Step step = NextCharacter(utf8, i);
    units += step.units;
    i += step.bytes;
  }
  return units;
}

std::string Utf16Substring(std::string_view utf8, size_t start, size_t count) {
  // A sum that wraps around means no upper limit.
  size_t end = count == std::string::npos || start + count < start ? std::string::npos : start + count;
  std::string out;
  size_t unit = 0;
  for (size_t i = 0; i < utf8.size();) {
    Step step = NextCharacter(utf8, i);
    // With end 2, a four-byte character at unit 1 would reach unit 3, so it stays out.
    if (unit >= start && (end == std::string::npos || unit + step.units <= end)) out.append(utf8.substr(i, step.bytes));
    if (end != std::string::npos && unit + step.units > end) break;
    unit += step.units;
    i += step.bytes;
  }
  return out;
}

}  // namespace pel
