#pragma once
// Numbers in the positioning package's log lines: shortest form, as the platform prints them.
#include <sstream>
#include <string>

namespace pel {

template <class T>
std::string VPASNumber(T value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

inline std::string VPASBool(bool value) { return value ? "True" : "False"; }

}  // namespace pel
