/*
 * Reads the three address options into one VpsAddress and writes a finished address into the
 * module's settings. ApplyVpsOption takes one option at a time and flags which form gave the
 * ports. CheckVpsAddress compares those flags, so it belongs after the last option.
 */
#include "apps/desktop/VpsAddress.h"

#include <charconv>

#include "core/PelorinSettings.h"

namespace pel::desktop {
namespace {

/// The map-id lookup's and the log collector's ports follow the base port as the defaults do
/// (8000: 8999 and 8100).
constexpr int kMapIdAfterBase = 999;
constexpr int kLogAfterBase = 100;

bool ParsePort(const std::string& text, int lowest, int& out) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "8000x" stops early and " 8000" does not start. A failed
  // parse leaves `out` unchanged.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lowest || value > 65535) return false;
  out = value;
  return true;
}

bool FromBase(const std::string& text, std::array<int, 3>& ports) {
  int base = 0;
  // Only the larger offset needs checking: base 64536 gives 65535, the highest port there is, and
  // the log port stays below it. Base 9000 gives 9000, 9999 and 9100.
  if (!ParsePort(text, 1, base) || base + kMapIdAfterBase > 65535) return false;
  ports = {base, base + kMapIdAfterBase, base + kLogAfterBase};
  return true;
}

// Colons and slashes are refused, so neither an IPv6 address nor a full URL passes.
bool IsHostName(const std::string& host) {
  if (host.empty()) return false;
  for (char c : host) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

bool ApplyVpsOption(const std::string& option, const std::string& value, VpsAddress& address, std::string& error) {
  if (option == "--vps") {
    // Without a colon the whole value is the host and the ports keep what they had. If host and
    // base are both bad, the port message replaces the host's.
    const size_t colon = value.rfind(':');
    address.host = value.substr(0, colon);
    if (!IsHostName(address.host)) error = "--vps needs a host name or address, optionally :BASE (the session port)";
    if (colon != std::string::npos) {
      address.baseGiven = true;
      if (!FromBase(value.substr(colon + 1), address.ports)) error = "--vps HOST:BASE needs a port from 1 to 64536";
    }
  } else if (option == "--vps-port") {
    address.inProcessGiven = true;
    if (value == "auto") {
      address.ports = {0, 0, 0};
    } else if (!FromBase(value, address.ports)) {
      error = "--vps-port needs a port from 1 to 64536, or auto";
    }
  } else if (option == "--vps-ports") {
    address.portsGiven = true;
    const size_t first = value.find(','), second = first == std::string::npos ? first : value.find(',', first + 1);
    // Parsing stops at the first bad port, with earlier ones already stored. A fourth number fails
    // too, since "3,4" is not a whole number.
    const bool read = second != std::string::npos && ParsePort(value.substr(0, first), 1, address.ports[0]) &&
                      ParsePort(value.substr(first + 1, second - first - 1), 1, address.ports[1]) &&
                      ParsePort(value.substr(second + 1), 1, address.ports[2]);
    if (!read) error = "--vps-ports needs three ports S,M,L (positioning, map-id lookup, log collector)";
  } else {
    return false;
  }
  return true;
}

std::string CheckVpsAddress(const VpsAddress& address) {
  if (address.inProcessGiven && !address.host.empty()) {
    return "--vps-port places the in-process pelorin-vps; for the one at --vps give HOST:BASE or --vps-ports";
  }
  // The flags mark forms, not uses: the same option given twice counts once, and its last value
  // holds.
  if (static_cast<int>(address.baseGiven) + address.portsGiven + address.inProcessGiven > 1) {
    return "pelorin-vps's ports are given twice: use one of HOST:BASE, --vps-port and --vps-ports";
  }
  return {};
}

void SetVpsAddresses(const std::string& host, const std::array<int, 3>& ports, PelorinSettings& settings) {
  const std::string base = "http://" + host + ":";
  settings.vpsTestServerPrefix = base;
  settings.vpsSessionPort = ports[0];
  settings.vpsMapIdPort = ports[1];
  // The production prefix carries its port and a closing slash, while the test prefix ends at the
  // colon and has its ports set separately. Ports are written as given, so a 0 must be replaced by
  // a real port before this call.
  settings.vpsProServerPrefix = base + std::to_string(ports[0]) + "/";
  settings.vpsLogCollectorUrl = base + std::to_string(ports[2]) + "/ar-client/log_collector";
}

}  // namespace pel::desktop
