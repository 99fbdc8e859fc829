#include "tests/support/BackendProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pel::test {

BackendProcess::BackendProcess(const std::filesystem::path& dir, const std::string& contentDir, int port)
    : process_(PELORIN_BACKEND_BIN, {"--port", std::to_string(port), "--db", (dir / "backend.sqlite").string(),
                                     "--seed", PELORIN_SAMPLE_SEED, "--content", contentDir}) {
  std::string line;
  const std::string prefix = "pelorin-backend listening on ";
  if (process_.ReadLine(line, 10000) && line.rfind(prefix, 0) == 0) base_ = line.substr(prefix.size());
}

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

}  // namespace pel::test
