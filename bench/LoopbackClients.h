#pragma once
// Clients for the load programs that measure the server stand-ins over loopback: a plain HTTP/1.1
// connection that sends each request in one write, and round trips through the module's own client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/net/Http.h"

namespace pel::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// A blocking HTTP/1.1 client on one connection.
class LoopbackConnection {
 public:
  explicit LoopbackConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) Close();
  }
  ~LoopbackConnection() { Close(); }
  LoopbackConnection(const LoopbackConnection&) = delete;
  LoopbackConnection& operator=(const LoopbackConnection&) = delete;

  bool open() const { return fd_ >= 0; }
  /// Posts `body` to `path`; false unless a 200 answer arrived whole.
  bool Post(const std::string& path, const std::string& body, bool close) {
    int status = 0;
    std::string answer;
    return Call(path, body, status, answer, close) && status == 200;
  }
  /// Posts `body` to `path`; false unless an answer arrived whole, whose status and body are then
  /// in `status` and `answer`.
  bool Call(const std::string& path, const std::string& body, int& status, std::string& answer, bool close = false) {
    return Exchange("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
                        (close ? "Connection: close\r\n" : "") + "Content-Length: " + std::to_string(body.size()) +
                        "\r\n\r\n" + body,
                    status, answer);
  }
  /// Gets `path`; false unless a 200 answer arrived whole.
  bool Get(const std::string& path) {
    int status = 0;
    std::string answer;
    return Exchange("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", status, answer) && status == 200;
  }

 private:
  bool Exchange(const std::string& request, int& status, std::string& answer) {
    if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return false;
    std::string in;
    char buffer[65536];
    size_t headEnd = std::string::npos, total = 0;
    for (;;) {
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      in.append(buffer, static_cast<size_t>(n));
      if (headEnd == std::string::npos && (headEnd = in.find("\r\n\r\n")) != std::string::npos) {
        size_t at = in.find("Content-Length: ");
        if (at == std::string::npos || at > headEnd) return false;
        total = headEnd + 4 + std::strtoul(in.c_str() + at + 16, nullptr, 10);
      }
      if (headEnd != std::string::npos && in.size() >= total) {
        status = in.compare(0, 9, "HTTP/1.1 ") == 0 ? std::atoi(in.c_str() + 9) : 0;
        answer = in.substr(headEnd + 4, total - headEnd - 4);
        return true;
      }
    }
  }

  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

/// Sends `request` through the module's client on `world` and waits for its answer.
inline void ModuleClientCall(World& world, const HttpRequest& request) {
  bool done = false;
  HttpClient::Of(world).Send(request, [&](const HttpResponse& r) {
    if (r.status != 200) std::fprintf(stderr, "status %ld for %s\n", r.status, request.url.c_str());
    done = true;
  });
  while (!done) world.Tick(0);
}

/// Mean milliseconds of a call made `count` times through the module's client on one world,
/// after a first call that opens the connection.
inline double ModuleClientMs(World& world, const HttpRequest& request, int count) {
  ModuleClientCall(world, request);
  auto start = Clock::now();
  for (int i = 0; i < count; ++i) ModuleClientCall(world, request);
  return Ms(Clock::now() - start) / count;
}

/// Mean milliseconds of each of `requests` over `count` rounds that make each call once in
/// turn, so that all of them see the same load on a shared machine.
inline std::vector<double> InterleavedModuleClientMs(World& world, const std::vector<HttpRequest>& requests,
                                                     int count) {
  std::vector<double> total(requests.size(), 0);
  for (const HttpRequest& request : requests) ModuleClientCall(world, request);
  for (int round = 0; round < count; ++round) {
    for (size_t i = 0; i < requests.size(); ++i) {
      auto start = Clock::now();
      ModuleClientCall(world, requests[i]);
      total[i] += Ms(Clock::now() - start);
    }
  }
  for (double& t : total) t /= count;
  return total;
}

}  // namespace pel::bench
