#pragma once
// Loopback addresses and ports for tests: refused, held, or free ones a server took.
#include <string>
#include <vector>

namespace pel::test {

/// "http://127.0.0.1:PORT" where nothing listens, and nothing will while the test program runs.
std::string RefusedBase();
/// A port of 127.0.0.1 that was free a moment ago, for a server to start on.
int FreePort();
/// The port of a base address.
int PortOf(const std::string& base);

/// A free port of 127.0.0.1 held listening while it lives, so that a server started on it fails.
class HeldPort {
 public:
  HeldPort();
  ~HeldPort();
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

/// "S,M,L" as --vps-ports takes them, from the first line of a pelorin-vps started on free ports
/// ("pelorin-vps listening on http://127.0.0.1:S http://127.0.0.1:M http://127.0.0.1:L"); empty
/// when the line names fewer.
std::string VpsPortsOf(const std::string& line);
/// Its options for free ports.
inline const std::vector<std::string> kVpsFreePorts = {"--port", "0", "--map-id-port", "0", "--log-port", "0"};

}  // namespace pel::test
