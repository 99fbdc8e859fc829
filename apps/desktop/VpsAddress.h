#pragma once
// Where the run's positioning server is (--vps HOST[:BASE], --vps-port BASE|auto,
// --vps-ports S,M,L), and its addresses handed to the module through the settings a host sets.
#include <array>
#include <string>

namespace pel {
struct PelorinSettings;
}

namespace pel::desktop {

struct VpsAddress {
  /// Empty: pelorin-vps started in-process on 127.0.0.1.
  std::string host;
  /// Positioning calls, map-id lookup, log collector; 0: free ones (in-process only).
  std::array<int, 3> ports{8000, 8999, 8100};
  /// How the ports were given, so that they are given once.
  bool baseGiven = false;
  bool portsGiven = false;
  bool inProcessGiven = false;
};

/// Applies `option` when it is --vps, --vps-port or --vps-ports (true; `error` set when its value
/// is unsound); false for any other option.
bool ApplyVpsOption(const std::string& option, const std::string& value, VpsAddress& address, std::string& error);
/// The options taken together; empty when they agree, else the line that says why not.
std::string CheckVpsAddress(const VpsAddress& address);
/// The module's settings for the server at `host` on `ports`: the test and production prefixes,
/// the test server's ports and the log collector.
void SetVpsAddresses(const std::string& host, const std::array<int, 3>& ports, PelorinSettings& settings);

}  // namespace pel::desktop
