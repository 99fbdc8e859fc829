#pragma once
// The positioning server stand-in as an HTTP service on three ports: the positioning calls, the
// map-id lookup and the log collector.
#include <memory>
#include <string>
#include <vector>

#include "servers/positioning/FrameCalls.h"
#include "servers/positioning/VpsOptions.h"

namespace pel::vps_server {

class TestLocaliser;

/// One request as the server received it (kept for tests and the desktop runner's report).
struct ReceivedRequest {
  std::string path;
  /// Kept only for a request that was not refused (400, 401), and for the newest few frames.
  std::string body;
  /// The size of the body as it arrived.
  size_t bodyBytes = 0;
  std::string contentType;
  std::string accept;
  int status = 0;
};

class VpsServer {
 public:
  explicit VpsServer(VpsOptions options);
  ~VpsServer();

  /// Opens the log database and binds the three ports; false with `error` set when one fails.
  bool Start(std::string& error);
  /// The bound ports (the chosen ones for port 0); valid after Start.
  int port() const;
  int mapIdPort() const;
  int logPort() const;
  /// "http://<bind>:<port>" of each.
  std::string positioningUrl() const;
  std::string mapIdUrl() const;
  std::string logUrl() const;
  TestLocaliser& localiser();
  /// Frames answered so far, positioned or not (lost answers and refused requests aside).
  FrameCounts answered() const;
  /// The POSTs answered lately (thousands), oldest first.
  std::vector<ReceivedRequest> received() const;
  /// Serves until Stop; false when serving could not begin.
  bool Run();
  /// Ends Run; safe from any thread, also before Run has begun.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pel::vps_server
