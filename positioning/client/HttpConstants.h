#pragma once
// Constants of the server client's requests.
namespace pel {

struct HttpConstants {
  /// Connect and read time-outs in milliseconds (the requests use their own, see HttpTaskUtility).
  static constexpr int gConnectTimeout = 20000;
  static constexpr int gReadTimeout = 30000;
  static constexpr const char* gHttpAppId = "app_id";
};

}  // namespace pel
