/*
 * Gives tests a base address that refuses connections, and reads the port number out of a base
 * address.
 */
#include "tests/support/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pel::test {

// The system assigns a free port to the bound socket, which is closed without ever listening, so
// connections are refused unless another program takes the port meanwhile.
std::string RefusedBase() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

// The port must follow the last colon: a base ending in :8080 gives 8080.
int PortOf(const std::string& base) { return std::stoi(base.substr(base.rfind(':') + 1)); }

}  // namespace pel::test
