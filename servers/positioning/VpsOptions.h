#pragma once
// The settings of the positioning server stand-in and their command line.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pel::vps_server {

/// Where a simulated device's tracking frame sits in the map frame: a turn about the vertical
/// (y) axis, then a shift.
struct TrackingOffset {
  double x = 0, y = 0, z = 0;
  double yawDegrees = 0;
};

struct TestLocaliserOptions {
  TrackingOffset offset;
  /// Standard deviations of the error added to each fix.
  double noiseMeters = 0;
  double noiseDegrees = 0;
  /// Time each answer waits before it is sent.
  int latencyMs = 0;
  /// Share of frame answers lost (answered 503), from 0 to 1.
  double dropRate = 0;
  /// Processor time each answer spends, standing in for the cost of a visual query (loads).
  int workMs = 0;
  unsigned seed = 1;
};

/// Which localiser answers frames.
enum class LocaliserKind {
  /// From the frame's tracking pose and a known offset (tests, exact answers).
  Test,
  /// From the frame's pixels against the maps of --maps.
  Visual,
};

struct VpsOptions {
  std::string bind = "127.0.0.1";
  /// Session calls, camera parameters, frames and locations. 0 picks a free port (all three).
  int port = 8000;
  /// The map-id lookup.
  int mapIdPort = 8999;
  /// The log collector.
  int logPort = 8100;
  /// Salts shared with the clients; never logged.
  std::string salt = "cd63fb47b190dbed17165bf228c2e9c1e1b4";
  std::string mapIdSalt = "e2287bf1e62f0755839b1271472c0553";
  /// How far a request's time stamp may be from the server's clock.
  int freshnessSeconds = 300;
  /// Where sessions live: empty for this process's memory, "redis://HOST:PORT" for a Redis
  /// that several replicas share.
  std::string sessions;
  /// Sessions without a request for this long are closed.
  int sessionIdleSeconds = 300;
  /// Open sessions in memory at most; past it the least recently used one goes when idle for
  /// 10 s, else a new session is answered 503. (Redis is bounded by its own maxmemory.)
  int maxSessions = 10000;
  /// The SQLite file of the log collector (":memory:" keeps it with the process).
  std::string logDb = ":memory:";
  /// A report's texts at most (larger ones are answered 413), and all reports together (the
  /// oldest are dropped).
  int64_t maxReportBytes = 64 << 10;
  int64_t maxLogBytes = 64 << 20;
  /// Serves GET /ar-vps-ui/sessions, which lists every open session id (signed all the same).
  bool debugEndpoints = false;
  /// The map id the lookup answers for every resource.
  int lookupMapId = 120;
  /// The camera matrix K row by row, as "getcameraparams" answers it.
  std::string camera = "1200,0,640,0,1200,360,0,0,1";
  std::string building = "SHA";
  std::string floor = "F2";
  TestLocaliserOptions localiser;
  LocaliserKind localiserKind = LocaliserKind::Test;
  /// The visual localiser's map files ("*.map", one per map id).
  std::string mapsFolder;
};

struct ParsedVpsOptions {
  VpsOptions options;
  bool help = false;
  /// Empty when the command line was understood.
  std::string error;
};

/// Reads the arguments after the program name over `defaults`.
ParsedVpsOptions ParseVpsOptions(const std::vector<std::string>& args, VpsOptions defaults = {});

/// The option summary printed for --help and after a bad option.
const char* VpsUsage();

}  // namespace pel::vps_server
