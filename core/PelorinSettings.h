#pragma once
// Settings of the module that are not fixed by the protocol: addresses that differ between
// deployments. Read from a JSON file whose keys are the field names; absent keys keep defaults.
#include <optional>
#include <string>

#include "engine/json/JsonRecord.h"

namespace pel {

struct PelorinSettings {
  /// Host of the operator's test web pages.
  std::string webTestHost = "ar-test.pelorin.example";
  /// Host of the operator's production web pages.
  std::string webProHost = "ar.pelorin.example";
  /// The desktop debug server: the backend stand-in on port 17101.
  std::string debugServerUrl = "http://127.0.0.1:17101";
  /// Salt mixed into the positioning server's and the log collector's signatures; shared with
  /// the server, never logged.
  std::string arVpsSaltFigure = "cd63fb47b190dbed17165bf228c2e9c1e1b4";
  /// Salt mixed into the map-id lookup's signature; shared with the server, never logged.
  std::string arPoiIdSaltFigure = "e2287bf1e62f0755839b1271472c0553";
  /// The test positioning server's address in plain HTTP, ending with ":" (its ports follow).
  std::string vpsTestServerPrefix = "http://127.0.0.1:";
  /// The test positioning server's ports after its prefix: positioning calls and the map-id lookup.
  int vpsSessionPort = 8000;
  int vpsMapIdPort = 8999;
  /// The production positioning server's base URL, ending with "/".
  std::string vpsProServerPrefix = "http://127.0.0.1:8000/";
  /// Where error reports go: the log collector, a host of its own.
  std::string vpsLogCollectorUrl = "http://127.0.0.1:8100/ar-client/log_collector";
  PEL_RECORD(PelorinSettings, webTestHost, webProHost, debugServerUrl, arVpsSaltFigure, arPoiIdSaltFigure,
             vpsTestServerPrefix, vpsSessionPort, vpsMapIdPort, vpsProServerPrefix, vpsLogCollectorUrl)

  /// The settings in force (defaults until Set).
  static const PelorinSettings& Current();
  static void Set(PelorinSettings settings);
  /// Reads a settings file; nullopt with one log line when it cannot be read or parsed.
  static std::optional<PelorinSettings> Load(const std::string& path);
};

}  // namespace pel
