#include "tests/support/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pel::test {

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
