#pragma once
// The backend stand-in run as its own program on a loopback port, over a fresh database seeded
// with the sample airport and serving a content folder.
#include <filesystem>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/Loopback.h"

namespace pel::test {

class BackendProcess {
 public:
  /// Starts the server (port 0: any free one); base() is empty when it did not come up. With
  /// `publicUrl` content URLs are built on that address (a proxy in front).
  BackendProcess(const std::filesystem::path& dir, const std::string& contentDir, int port = 0,
                 const std::string& publicUrl = "");
  /// "http://127.0.0.1:PORT".
  const std::string& base() const { return base_; }

 private:
  ChildProcess process_;
  std::string base_;
};

}  // namespace pel::test
