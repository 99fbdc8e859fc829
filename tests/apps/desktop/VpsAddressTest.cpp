/*
 * Turns lists of command-line words into DesktopOptions and checks the pelorin-vps host and its
 * three ports, or the message that refuses them. One table drives the single test, so a new rule
 * is one more row.
 */
#include <gtest/gtest.h>

#include "apps/desktop/DesktopOptions.h"

namespace pel::desktop {
namespace {

// A base port gives three: the base, base + 999 and base + 100, so 9000 becomes 9000, 9999 and
// 9100. The highest base is therefore 64536, whose second port is 65535; 64537 would pass the end
// of the range.
TEST(VpsAddressTest, TheServersPortsAreGivenOnceAsABaseOrAllThree) {
  struct Case {
    std::vector<std::string> args;
    std::string host;
    std::array<int, 3> ports;
    std::string error;
  };
  for (const Case& c : {
           Case{{}, "", {8000, 8999, 8100}, ""},
           Case{{"--vps", "vps.example"}, "vps.example", {8000, 8999, 8100}, ""},
           Case{{"--vps", "127.0.0.2:9000"}, "127.0.0.2", {9000, 9999, 9100}, ""},
           Case{{"--vps", "127.0.0.2", "--vps-ports", "1,2,3"}, "127.0.0.2", {1, 2, 3}, ""},
           Case{{"--vps-port", "auto"}, "", {0, 0, 0}, ""},
           Case{{"--vps-port", "18000"}, "", {18000, 18999, 18100}, ""},
           Case{{"--port", "0"}, "", {0, 0, 0}, ""},
           Case{{"--port", "0", "--vps-port", "18000"}, "", {18000, 18999, 18100}, ""},
           Case{{"--port", "0", "--vps", "vps.example"}, "vps.example", {8000, 8999, 8100}, ""},
           Case{{"--vps", "a/b"}, "", {}, "--vps needs a host name"},
           Case{{"--vps", "h:64537"}, "", {}, "--vps HOST:BASE needs a port from 1 to 64536"},
           Case{{"--vps-ports", "1,2"}, "", {}, "--vps-ports needs three ports"},
           Case{{"--vps-ports", "1,2,0"}, "", {}, "--vps-ports needs three ports"},
           Case{{"--vps-port", "0"}, "", {}, "--vps-port needs a port"},
           Case{{"--vps", "h", "--vps-port", "auto"}, "", {}, "--vps-port places the in-process pelorin-vps"},
           Case{{"--vps", "h:9000", "--vps-ports", "1,2,3"}, "", {}, "pelorin-vps's ports are given twice"},
       }) {
    const DesktopOptions o = ParseDesktopOptions(c.args);
    // Reads two words, so a row holds either no arguments or at least two.
    const std::string line = c.args.empty() ? "(none)" : c.args[0] + " " + c.args[1];
    // A row gives only the opening words of its message: rfind from position 0 matches nowhere but
    // at the start.
    EXPECT_EQ(o.error.rfind(c.error, 0), 0u) << line << ": " << o.error;
    if (!c.error.empty()) continue;
    EXPECT_EQ(o.vps.host, c.host) << line;
    EXPECT_EQ(o.vps.ports, c.ports) << line;
  }
}

}  // namespace
}  // namespace pel::desktop
