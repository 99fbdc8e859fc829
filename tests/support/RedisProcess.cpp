/*
 * Runs a redis-server child on a port picked once at construction, so a test can call Stop and
 * Start and find the store under the same url(). Start learns whether the server came up by
 * polling the port through WaitForListener. The destructor ends the child through Stop.
 */
#include "tests/support/RedisProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/Loopback.h"

namespace pel::test {

bool WaitForListener(int port, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    // A fresh socket for each try, since one whose connect failed cannot portably be used again.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (connected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

RedisProcess::RedisProcess(std::filesystem::path dir) : dir_(std::move(dir)), port_(FreePort()) {
  if (Start()) url_ = "redis://127.0.0.1:" + std::to_string(port_);
}

RedisProcess::~RedisProcess() { Stop(); }

bool RedisProcess::Start() {
  process_ = std::make_unique<ChildProcess>(
      "/usr/bin/redis-server", std::vector<std::string>{"--port", std::to_string(port_), "--bind", "127.0.0.1",
                                                        "--save", "", "--appendonly", "no", "--dir", dir_.string()});
  return WaitForListener(port_, 5000);
}

void RedisProcess::Stop() {
  // Lets the destructor follow an explicit Stop, which has already reset process_.
  if (!process_) return;
  process_->Signal(SIGTERM);
  process_->Wait(5000);
  process_.reset();
}

}  // namespace pel::test
