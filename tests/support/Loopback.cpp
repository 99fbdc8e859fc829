#include "tests/support/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pel::test {

namespace {

/// A socket bound to a free port of 127.0.0.1, and that port.
int BindFree(int& fd) {
  fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

}  // namespace

std::string RefusedBase() {
  // Bound and never listening for the rest of the test program: connections are refused, and no
  // server of a test running beside it can take the port meanwhile.
  static const std::string base = [] {
    int fd = -1;
    return "http://127.0.0.1:" + std::to_string(BindFree(fd));
  }();
  return base;
}

int FreePort() {
  int fd = -1;
  const int port = BindFree(fd);
  ::close(fd);
  return port;
}

// The port must follow the last colon: a base ending in :8080 gives 8080.
int PortOf(const std::string& base) { return std::stoi(base.substr(base.rfind(':') + 1)); }

HeldPort::HeldPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 1) != 0) return;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
}

HeldPort::~HeldPort() { ::close(fd_); }

std::string VpsPortsOf(const std::string& line) {
  const std::string host = "127.0.0.1:";
  std::string ports;
  int found = 0;
  for (size_t at = line.find(host); at != std::string::npos; at = line.find(host, at + 1), ++found) {
    ports += (found ? "," : "") + std::to_string(std::stoi(line.substr(at + host.size())));
  }
  return found == 3 ? ports : "";
}

}  // namespace pel::test
