#pragma once
// A redis-server of the test's own on a loopback port, keeping nothing on disk; stopped and
// started again on the same port, as a store that goes away and comes back.
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/ChildProcess.h"

namespace pel::test {

class RedisProcess {
 public:
  /// Picks a free port and starts; check url() is not empty.
  explicit RedisProcess(std::filesystem::path dir);
  ~RedisProcess();
  /// "redis://127.0.0.1:PORT" once it accepts connections; empty when it did not come up.
  const std::string& url() const { return url_; }
  /// Ends the server (SIGTERM) and waits for it.
  void Stop();
  /// Starts it again on the same port; false when it does not come up.
  bool Start();

 private:
  std::filesystem::path dir_;
  int port_ = 0;
  std::string url_;
  std::unique_ptr<ChildProcess> process_;
};

/// Whether something accepts connections on 127.0.0.1:`port` within `timeoutMs`.
bool WaitForListener(int port, int timeoutMs);

}  // namespace pel::test
