#include "servers/positioning/VpsOptions.h"

#include "servers/positioning/visual/MapCommands.h"

#include <charconv>
#include <functional>
#include <map>
#include <sstream>

#include "engine/text/Nearest.h"
#include "servers/positioning/RedisSessionStore.h"

namespace pel::vps_server {
namespace {

// Accepts the text only if the whole of it is one number that fits T, and leaves `out` alone
// otherwise. std::from_chars ignores the locale and takes neither leading spaces nor a plus sign,
// so " 5" and "+5" are refused. A number too large for T comes back as an error, not as a wrapped
// value.
template <class T>
bool ReadNumber(const std::string& text, T& out) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check catches trailing text: "80x" parses as 80 with `end` at the "x", short of the
  // end of the text, and is refused.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

// Zero passes because it asks for a free port. "70000" fits an int and is stopped by the range
// check, while "99999999999" already fails in ReadNumber; both give the same message, and `port`
// keeps its earlier value.
std::string ReadPort(const std::string& name, const std::string& text, int& port) {
  int value = -1;
  if (!ReadNumber(text, value) || value < 0 || value > 65535) {
    return name + " takes a number from 0 to 65535, not \"" + text + "\"";
  }
  port = value;
  return "";
}

// T is deduced from both `minimum` and `out`, so the literal in a setter must have the exact type
// of its field: 1 for an int, 0.0 for a double, 0u for an unsigned. A mismatch does not compile.
// The minimum itself is allowed.
template <class T>
std::string ReadAtLeast(const std::string& name, const std::string& text, T minimum, T& out) {
  T value{};
  if (!ReadNumber(text, value) || value < minimum) return name + " takes a number of at least " + std::to_string(minimum) + ", not \"" + text + "\"";
  out = value;
  return "";
}

// Upper-case digits fail as well, so "AB" is refused where "ab" passes.
bool IsLowerHex(const std::string& text, size_t digits) {
  if (text.size() != digits) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Unlike the number readers, the message does not quote the given text, so a mistyped salt does
// not end up in the error output.
std::string ReadSalt(const std::string& name, const std::string& text, size_t digits, std::string& out) {
  if (!IsLowerHex(text, digits)) return name + " takes " + std::to_string(digits) + " lower-case hexadecimal digits";
  out = text;
  return "";
}

// Splits at the commas and fills `out` in the order x, y, z, yaw: "1,0,2,90" becomes a shift of
// (1, 0, 2) metres with a turn of 90 degrees. The values are gathered first, so a refused text
// leaves the earlier offset in place.
std::string ReadOffset(const std::string& text, TrackingOffset& out) {
  std::vector<double> values;
  std::stringstream in(text);
  std::string piece;
  while (std::getline(in, piece, ',')) {
    double value = 0;
    if (!ReadNumber(piece, value)) break;
    values.push_back(value);
  }
  if (values.size() != 4) return "--offset takes X,Y,Z,YAW (metres and degrees), not \"" + text + "\"";
  out = {values[0], values[1], values[2], values[3]};
  return "";
}

// Parses the pieces just to check them. An empty piece between two commas, or a space after a
// comma, counts as not a number because ReadNumber takes neither.
std::string ReadCamera(const std::string& text, std::string& out) {
  std::stringstream in(text);
  std::string piece;
  int count = 0;
  while (std::getline(in, piece, ',')) {
    double value = 0;
    if (!ReadNumber(piece, value)) return "--camera holds a value that is not a number: \"" + piece + "\"";
    ++count;
  }
  if (count != 9) return "--camera takes nine comma-separated numbers";
  // The option is a string, so the text is stored as typed and the parsed values are dropped; no
  // digits are lost to reformatting.
  out = text;
  return "";
}

using Setter = std::function<std::string(VpsOptions&, const std::string&)>;

const std::map<std::string, Setter>& Setters() {
  static const std::map<std::string, Setter> setters = {
      {"--bind", [](VpsOptions& o, const std::string& v) { o.bind = v; return std::string(); }},
      {"--port", [](VpsOptions& o, const std::string& v) { return ReadPort("--port", v, o.port); }},
      {"--map-id-port", [](VpsOptions& o, const std::string& v) { return ReadPort("--map-id-port", v, o.mapIdPort); }},
      {"--log-port", [](VpsOptions& o, const std::string& v) { return ReadPort("--log-port", v, o.logPort); }},
      {"--salt", [](VpsOptions& o, const std::string& v) { return ReadSalt("--salt", v, 36, o.salt); }},
      {"--map-id-salt", [](VpsOptions& o, const std::string& v) { return ReadSalt("--map-id-salt", v, 32, o.mapIdSalt); }},
      {"--freshness", [](VpsOptions& o, const std::string& v) { return ReadAtLeast("--freshness", v, 1, o.freshnessSeconds); }},
      {"--session-idle", [](VpsOptions& o, const std::string& v) { return ReadAtLeast("--session-idle", v, 1, o.sessionIdleSeconds); }},
      {"--sessions", [](VpsOptions& o, const std::string& v) {
         std::string error;
         if (ParseRedisUrl(v, error)) o.sessions = v;
         return error;
       }},
      {"--max-sessions", [](VpsOptions& o, const std::string& v) { return ReadAtLeast("--max-sessions", v, 1, o.maxSessions); }},
      {"--log-db", [](VpsOptions& o, const std::string& v) { o.logDb = v; return std::string(); }},
      {"--max-report-bytes", [](VpsOptions& o, const std::string& v) { return ReadAtLeast("--max-report-bytes", v, int64_t{1}, o.maxReportBytes); }},
      {"--max-log-bytes", [](VpsOptions& o, const std::string& v) { return ReadAtLeast("--max-log-bytes", v, int64_t{1}, o.maxLogBytes); }},
      {"--lookup-map-id", [](VpsOptions& o, const std::string& v) { return ReadAtLeast("--lookup-map-id", v, 0, o.lookupMapId); }},
      {"--camera", [](VpsOptions& o, const std::string& v) { return ReadCamera(v, o.camera); }},
      {"--building", [](VpsOptions& o, const std::string& v) { o.building = v; return std::string(); }},
      {"--floor", [](VpsOptions& o, const std::string& v) { o.floor = v; return std::string(); }},
      {"--offset", [](VpsOptions& o, const std::string& v) { return ReadOffset(v, o.localiser.offset); }},
      {"--noise-m", [](VpsOptions& o, const std::string& v) { return ReadAtLeast("--noise-m", v, 0.0, o.localiser.noiseMeters); }},
      {"--noise-deg", [](VpsOptions& o, const std::string& v) { return ReadAtLeast("--noise-deg", v, 0.0, o.localiser.noiseDegrees); }},
      {"--latency-ms", [](VpsOptions& o, const std::string& v) { return ReadAtLeast("--latency-ms", v, 0, o.localiser.latencyMs); }},
      {"--drop-rate", [](VpsOptions& o, const std::string& v) {
         std::string error = ReadAtLeast("--drop-rate", v, 0.0, o.localiser.dropRate);
         if (error.empty() && o.localiser.dropRate > 1) error = "--drop-rate takes a share from 0 to 1";
         return error;
       }},
      {"--seed", [](VpsOptions& o, const std::string& v) { return ReadAtLeast("--seed", v, 0u, o.localiser.seed); }},
      {"--work-ms", [](VpsOptions& o, const std::string& v) { return ReadAtLeast("--work-ms", v, 0, o.localiser.workMs); }},
      {"--localiser", [](VpsOptions& o, const std::string& v) {
         if (v != "test" && v != "visual") return std::string("--localiser takes \"visual\" or \"test\", not \"") + v + "\"";
         o.localiserKind = v == "visual" ? LocaliserKind::Visual : LocaliserKind::Test;
         return std::string();
       }},
      {"--maps", [](VpsOptions& o, const std::string& v) { o.mapsFolder = v; return std::string(); }},
  };
  return setters;
}

std::vector<std::string> OptionNames() {
  std::vector<std::string> names = {"--debug-endpoints", "--help"};
  for (const auto& [name, setter] : Setters()) names.push_back(name);
  return names;
}

}  // namespace

ParsedVpsOptions ParseVpsOptions(const std::vector<std::string>& args, VpsOptions defaults) {
  ParsedVpsOptions parsed{std::move(defaults)};
  for (size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      return parsed;
    }
    if (arg == "--debug-endpoints") {
      parsed.options.debugEndpoints = true;
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    auto setter = Setters().find(name);
    if (setter == Setters().end()) {
      parsed.error = arg.starts_with("-") ? UnknownOptionLine(name, OptionNames()) : "unexpected argument \"" + arg + "\"";
    } else if (equals != std::string::npos) {
      parsed.error = setter->second(parsed.options, arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      parsed.error = setter->second(parsed.options, args[++i]);
    } else {
      parsed.error = name + " needs a value";
    }
  }
  return parsed;
}

const char* VpsUsage() {
  static const std::string usage = std::string("usage: pelorin-vps [options]\n") + MapCommandsUsage() +
         "The positioning server stand-in: signed session calls, camera parameters, frame and location\n"
         "requests (protocol buffers) answered by a localiser, the map-id lookup and the log collector.\n"
         "\n"
         "Ports (0 for any free one):\n"
         "  --bind ADDR          address to listen on (default 127.0.0.1)\n"
         "  --port N             POST /ar-vps-ui/createsession, createsession_poi_map, createlocatesession,\n"
         "                       sessiondestory, sessiondestroy, destroylocatesession, getcameraparams,\n"
         "                       trackframe, getlocation (default 8000)\n"
         "  --map-id-port N      POST /vpas/resourcepoiid (default 8999)\n"
         "  --log-port N         POST /ar-client/log_collector; GET /ar-client/log_collector/reports,\n"
         "                       signed, a page at a time (default 8100)\n"
         "  --debug-endpoints    also GET /ar-vps-ui/sessions, signed: every open session id\n"
         "\n"
         "Signatures (answered 401 with a JSON error when wrong or stale):\n"
         "  --salt HEX           signing salt, 36 lower-case hex digits (default: see README)\n"
         "  --map-id-salt HEX    map-id lookup salt, 32 lower-case hex digits (default: see README)\n"
         "  --freshness S        largest distance of a time stamp from now, seconds (default 300)\n"
         "\n"
         "Sessions and answers:\n"
         "  --session-idle S     close sessions idle this long, seconds (default 300); frames for\n"
         "                       unknown or closed sessions get 404\n"
         "  --max-sessions N     open sessions at most (default 10000); past it the least recently\n"
         "                       used goes if idle for 10 s, else a new session gets 503\n"
         "  --sessions redis://HOST:PORT\n"
         "                       keep sessions in that Redis, shared by every replica using it\n"
         "                       (default: in this process); Redis down: 503 until it is back\n"
         "  --lookup-map-id N    map id the lookup answers (default 120)\n"
         "  --camera K           getcameraparams answer, 9 numbers row by row\n"
         "                       (default 1200,0,640,0,1200,360,0,0,1)\n"
         "  --building ID        building of the map list (default SHA)\n"
         "  --floor ID           floor of the map list (default F2)\n"
         "  --log-db FILE        SQLite file of the log collector (default :memory:)\n"
         "  --max-report-bytes N largest report the collector takes, 413 beyond (default 65536)\n"
         "  --max-log-bytes N    reports kept together, the oldest dropped (default 67108864)\n"
         "\n"
         "Localisers:\n"
         "  --localiser KIND     test (default): a frame's map pose from its tracking pose and the\n"
         "                       offset below; visual: from the frame's pixels against the maps of\n"
         "                       --maps, sessions on a map id without a map are refused (404)\n"
         "  --maps DIR           the visual localiser's map files (*.map, made by build-map), one per\n"
         "                       map id\n"
         "\n"
         "Test localiser (answers a frame's map pose from its tracking pose):\n"
         "  --offset X,Y,Z,YAW   the tracking frame (y up) in the map frame (y down): turned upside\n"
         "                       down, a turn of YAW degrees about y, then a shift in metres\n"
         "                       (default 0,0,0,0)\n"
         "  --noise-m M          standard deviation of the position error, metres (default 0)\n"
         "  --noise-deg D        standard deviation of the rotation error, degrees (default 0)\n"
         "  --latency-ms N       delay before each frame answer (default 0)\n"
         "  --drop-rate P        share of frame answers lost, answered 503 (default 0)\n"
         "  --seed N             seed of the noise and the drops (default 1)\n"
         "  --work-ms N          processor time spent on each frame, as a visual query would\n"
         "                       (default 0; for loads)\n"
         "\n"
         "  --help               this text\n";
  return usage.c_str();
}

}  // namespace pel::vps_server
