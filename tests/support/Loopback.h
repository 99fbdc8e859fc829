#pragma once
// Loopback addresses for tests of network failures.
#include <string>

namespace pel::test {

/// "http://127.0.0.1:PORT" where nothing listens (a port that was free a moment ago).
std::string RefusedBase();
/// The port of an address made by RefusedBase or a server's base address.
int PortOf(const std::string& base);

}  // namespace pel::test
