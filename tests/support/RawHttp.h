#pragma once
// A client that writes HTTP bytes exactly as given to a loopback port, for tests of what a
// server does with malformed, slow or hostile requests.
#include <chrono>
#include <string>
#include <string_view>

namespace pel::test {

class RawHttpClient {
 public:
  /// Connects to 127.0.0.1:`port`; connected() is false when that fails.
  explicit RawHttpClient(int port);
  ~RawHttpClient();
  RawHttpClient(const RawHttpClient&) = delete;
  RawHttpClient& operator=(const RawHttpClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool Send(std::string_view bytes);
  /// The next whole answer (head and a Content-Length body); empty when the connection closes
  /// or nothing whole arrives within `timeout`.
  std::string ReadAnswer(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  /// True when the server closes the connection within `timeout` (what arrives is dropped).
  bool ClosedWithin(std::chrono::milliseconds timeout);

 private:
  /// Waits up to `until` for more bytes; false on a close, an error or the time running out.
  bool Receive(std::chrono::steady_clock::time_point until);
  int fd_ = -1;
  std::string in_;
};

/// The status code of an answer ("HTTP/1.1 404 ..." → 404); 0 for anything else.
int StatusOf(const std::string& answer);
/// The body of a whole answer.
std::string BodyOf(const std::string& answer);

}  // namespace pel::test
