#pragma once
// Numbers in the positioning package's log lines, as the platform prints them: the shortest
// plain decimal that reads back the same ("1200", "958.5261", "1767225600000"), never an
// exponent or a row of trailing zeros.
#include <charconv>
#include <string>
#include <type_traits>

namespace pel {

template <class T>
std::string VPASNumber(T value) {
  char text[400];
  std::to_chars_result written;
  if constexpr (std::is_floating_point_v<T>) {
    written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  } else {
    written = std::to_chars(text, text + sizeof text, value);
  }
  return written.ec == std::errc() ? std::string(text, written.ptr) : std::string();
}

inline std::string VPASBool(bool value) { return value ? "True" : "False"; }

}  // namespace pel
