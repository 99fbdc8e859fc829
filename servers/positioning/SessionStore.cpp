#include "servers/positioning/SessionStore.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace pel::vps_server {

std::string NewSessionId() {
  std::array<uint8_t, 16> bytes{};
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    // Without the system's source no id is handed out: a guessable one opens the session to anyone.
    if (got < 0) return {};
    filled += static_cast<size_t>(got);
  }
  static const char* hex = "0123456789abcdef";
  std::string id;
  for (uint8_t byte : bytes) {
    id += hex[byte >> 4];
    id += hex[byte & 15];
  }
  return id;
}

}  // namespace pel::vps_server
