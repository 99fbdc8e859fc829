/*
 * Stamps lines with the world's time and prints them; Add keeps the escaped event, then gives Note
 * the raw text to escape.
 */
#include "apps/desktop/Timeline.h"

#include <cstdio>

#include "engine/core/World.h"

namespace pel::desktop {

std::string Printable(const std::string& text) {
  std::string shown;
  for (char c : text) {
    // Where char is signed, UTF-8 bytes are negative and would be escaped without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      shown += c;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
    shown += escape;
  }
  return shown;
}

void Timeline::Add(const std::string& event) {
  events_.push_back({world_.time().time(), Printable(event)});
  Note(event);
}

void Timeline::Note(const std::string& line) const {
  std::printf("[%8.2f s] %s\n", world_.time().time(), Printable(line).c_str());
  std::fflush(stdout);
}

}  // namespace pel::desktop
