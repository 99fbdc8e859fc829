/*
 * Speaks raw HTTP over a blocking loopback socket and splits what comes back into answers. Receive
 * appends arriving bytes to in_, ReadAnswer cuts whole answers off its front, and StatusOf and
 * BodyOf take such an answer apart.
 */
#include "tests/support/RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace pel::test {

using Clock = std::chrono::steady_clock;

RawHttpClient::RawHttpClient(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // After a failed connect fd_ is -1, which makes Send return false and ReadAnswer return an empty
  // string.
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawHttpClient::~RawHttpClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawHttpClient::Send(std::string_view bytes) {
  while (fd_ >= 0 && !bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error; a SIGPIPE would end the test
    // process. send may take only part of the bytes, hence the loop.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return fd_ >= 0;
}

// The limit is a point in time, so a server that trickles bytes cannot stretch the wait.
bool RawHttpClient::Receive(Clock::time_point until) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  pollfd p{fd_, POLLIN, 0};
  if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
  char buffer[65536];
  ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  in_.append(buffer, static_cast<size_t>(n));
  return true;
}

std::string RawHttpClient::ReadAnswer(std::chrono::milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  for (;;) {
    size_t headEnd = in_.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
      // The length counts only if its header lies before the blank line; without one the answer
      // ends there. With headEnd 40 and a length of 5, the answer is whole at 40 + 4 + 5 = 49
      // bytes.
      size_t length = 0, at = in_.find("Content-Length: ");
      if (at != std::string::npos && at < headEnd) length = std::strtoul(in_.c_str() + at + 16, nullptr, 10);
      if (in_.size() >= headEnd + 4 + length) {
        std::string answer = in_.substr(0, headEnd + 4 + length);
        // Bytes past this answer stay in in_ for the next call.
        in_.erase(0, answer.size());
        return answer;
      }
    }
    if (fd_ < 0 || !Receive(until)) return {};
  }
}

bool RawHttpClient::ClosedWithin(std::chrono::milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  while (Clock::now() < until) {
    pollfd p{fd_, POLLIN, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    // Less than a millisecond left rounds down to 0, so at least 1 is passed to keep poll from
    // spinning.
    if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 1))) <= 0) continue;
    char buffer[65536];
    if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
  }
  return false;
}

int StatusOf(const std::string& answer) {
  return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

std::string BodyOf(const std::string& answer) {
  size_t headEnd = answer.find("\r\n\r\n");
  return headEnd == std::string::npos ? std::string() : answer.substr(headEnd + 4);
}

}  // namespace pel::test
