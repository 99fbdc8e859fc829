/*
 * Turns the argument list of the desktop program into a DesktopOptions value and holds the help
 * text. ParseDesktopOptions walks the arguments, sets the plain flags itself and hands an option
 * with a value to Apply, which parses, range-checks and stores it. Trouble travels as text in the
 * `error` field: the walk stops at the first one, and the checks that compare options with each
 * other run only if there was none. The help text is also data, because the list of known option
 * names is read out of DesktopUsage.
 */
#include "apps/desktop/DesktopOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "apps/desktop/ScenarioSteps.h"
#include "engine/text/Nearest.h"

namespace pel::desktop {
namespace {

// The whole text has to be one finite number. from_chars skips no leading blanks and ignores the
// locale; "1.5x" fails because the end pointer stops before the x, and "inf" or "nan" parse but
// fail isfinite. `out` can be changed even when the result is false, as "5x" leaves 5 in it.
bool ParseNumber(const std::string& text, double& out) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Splits at the first comma, so "3,-4.5" gives x 3 and z -4.5, while "1,2,3" fails because "2,3"
// is not a number. `out` is written only when both halves parse.
bool ParsePoint(const std::string& text, Vec2& out) {
  const size_t comma = text.find(',');
  double x = 0;
  double z = 0;
  if (comma == std::string::npos || !ParseNumber(text.substr(0, comma), x) || !ParseNumber(text.substr(comma + 1), z))
    return false;
  // The floor's z goes into the y of the Vec2; whoever reads the point has to map it back, as the
  // run does when it places the user.
  out = Vec2(static_cast<float>(x), static_cast<float>(z));
  return true;
}

/// Comma-separated numbers, as many as `out` holds.
template <size_t N>
bool ParseNumbers(const std::string& text, std::array<double, N>& out) {
  // `from` is where the current number begins. For "1,2,3,45" and N = 4 the pieces start at 0, 2,
  // 4 and 6.
  size_t from = 0;
  for (size_t i = 0; i < N; ++i) {
    // The last piece runs to the end of the text instead of to a comma, so a surplus number stays
    // inside it and fails to parse. Too few numbers show up as a missing comma. A failure can
    // leave the first entries of `out` already overwritten.
    const size_t comma = i + 1 < N ? text.find(',', from) : text.size();
    if (comma == std::string::npos || !ParseNumber(text.substr(from, comma - from), out[i])) return false;
    from = comma + 1;
  }
  return true;
}

/// Applies one option that takes a value; the error names it when the value is unsound.
void Apply(const std::string& option, const std::string& value, DesktopOptions& o) {
  if (option == "--backend") {
    // rfind with position 0 can match only at the very start, which makes it a prefix test that
    // does not search the rest of the value.
    if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) o.error = "--backend needs an http(s) URL";
    o.backendUrl = value;
    while (!o.backendUrl.empty() && o.backendUrl.back() == '/') o.backendUrl.pop_back();
  } else if (option == "--port") {
    double port = -1;
    // The range is tested before the cast, so the cast to int sees only values that fit. The last
    // test refuses fractions: 80.5 becomes 80 and differs. Since the text is read as a double,
    // "8e3" counts as 8000.
    if (!ParseNumber(value, port) || port < 0 || port > 65535 || port != static_cast<int>(port)) {
      o.error = "--port needs a port number (0: any free one)";
    }
    o.port = static_cast<int>(port);
    // Set for --port 0 and for the default number as well; it records that the option was used,
    // not that the value differs from the default.
    o.portGiven = true;
  } else if (option == "--until") {
    if (value != "loaded" && value != "located") o.error = "--until takes \"loaded\" or \"located\"";
    // Both flags are written each time, so when --until is repeated the last one wins and the two
    // are never set together.
    o.untilLoaded = value == "loaded";
    o.untilLocated = value == "located";
  } else if (option == "--positioning") {
    if (value != "vps" && value != "simulated") o.error = "--positioning takes \"vps\" or \"simulated\"";
    o.positioning = value == "simulated" ? DesktopOptions::Positioning::Simulated : DesktopOptions::Positioning::Vps;
  } else if (option == "--localiser") {
    if (value != "test" && value != "visual") o.error = "--localiser takes \"visual\" or \"test\"";
    o.localiser = value;
  } else if (option == "--maps") {
    // An empty `mapsDir` already stands for the default folder, so an explicitly empty value is
    // refused and not mistaken for "not given".
    if (value.empty()) o.error = "--maps needs a folder";
    o.mapsDir = value;
  } else if (option == "--offset") {
    // Parsed into a local array first because the option is optional: assigning it is what marks
    // the offset as given. "1,0,2,90" becomes X 1, Y 0, Z 2 and YAW 90, and the run passes the
    // four on in that order.
    std::array<double, 4> offset{};
    if (!ParseNumbers(value, offset)) o.error = "--offset needs X,Y,Z,YAW (metres and degrees)";
    o.offset = offset;
  } else if (option == "--drift") {
    // The parse comes first in the condition, so the range tests see numbers that were read from
    // this value. "0,0" passes and turns the drift off.
    if (!ParseNumbers(value, o.drift) || o.drift[0] < 0 || o.drift[0] > 100 || o.drift[1] < 0 || o.drift[1] > 360) {
      o.error = "--drift needs PERCENT,DEGREES (of the distance walked, of heading a minute), 0 or more";
    }
  } else if (ApplyVpsOption(option, value, o.vps, o.error)) {
  } else if (option == "--seconds") {
    // Zero is refused along with negative numbers, since the run loop compares elapsed wall time
    // with this bound and would stop almost at once.
    if (!ParseNumber(value, o.seconds) || o.seconds <= 0) o.error = "--seconds needs a positive number";
  } else if (option == "--scenario") {
    o.scenarioFile = value;
  } else if (option == "--report") {
    o.reportFile = value;
  } else if (option == "--start") {
    Vec2 point;
    if (!ParsePoint(value, point)) o.error = "--start needs x,z in metres";
    o.start = point;
  } else if (option == "--seed") {
    double seed = 0;
    // The upper bound is checked before the cast to uint32_t, which keeps that cast in range. A
    // double holds every 32-bit whole number exactly, so the round trip differs only for fractions
    // such as 1.5.
    if (!ParseNumber(value, seed) || seed < 0 || seed > 4294967295.0 || seed != static_cast<double>(static_cast<uint32_t>(seed))) {
      o.error = "--seed needs a whole number from 0 to 4294967295";
    }
    o.seed = static_cast<uint32_t>(seed);
  } else if (option == "--walk") {
    o.walkFile = value;
  } else if (option == "--data") {
    o.dataDir = value;
  } else if (option == "--run-dir") {
    // Empty means "make a fresh folder" in the options, so it cannot also be a value the user
    // passes.
    if (value.empty()) o.error = "--run-dir needs a folder";
    o.runDir = value;
  } else if (option == "--cache") {
    if (value.empty()) o.error = "--cache needs a folder";
    o.cacheDir = value;
  } else if (option == "--pictures") {
    if (value.empty()) o.error = "--pictures needs a folder";
    o.picturesDir = value;
  } else if (option == "--video") {
    if (value.empty()) o.error = "--video needs a file name";
    o.videoFile = value;
  } else if (option == "--sensor-noise") {
    double sigma = 0;
    // Zero is allowed here and means no noise, unlike the gain further down, where a factor of
    // zero is refused.
    if (!ParseNumber(value, sigma) || sigma < 0 || sigma > 64) o.error = "--sensor-noise needs gray levels from 0 to 64";
    o.sensor.noiseSigma = static_cast<float>(sigma);
  } else if (option == "--sensor-exposure") {
    // Parsed straight into the field, which is a double; noise and gain go through a local double
    // because their fields are narrowed to float.
    if (!ParseNumber(value, o.sensor.exposureMs) || o.sensor.exposureMs < 0 || o.sensor.exposureMs > 1000) {
      o.error = "--sensor-exposure needs milliseconds from 0 to 1000";
    }
  } else if (option == "--sensor-gain") {
    double gain = 0;
    if (!ParseNumber(value, gain) || gain <= 0 || gain > 16) o.error = "--sensor-gain needs a factor above 0, at most 16";
    o.sensor.gain = static_cast<float>(gain);
  } else if (option == "--record-scan") {
    if (value.empty()) o.error = "--record-scan needs a folder";
    o.recordScanDir = value;
  } else if (option == "--scan-fps") {
    if (!ParseNumber(value, o.scanFramesPerSecond) || o.scanFramesPerSecond < 0 || o.scanFramesPerSecond > 1000) {
      o.error = "--scan-fps needs frames per second from 0 (every frame) to 1000";
    }
  } else {
    // Reached by an option that the usage text lists but no branch above takes. Names absent from
    // the usage are refused earlier, in ParseDesktopOptions.
    o.error = "unknown option " + option;
  }
}

}  // namespace

// Flags and options may come in any order, and a repeated option overwrites the earlier value. The
// result is returned even after a failure, so the caller has to look at `error` before using the
// other fields.
DesktopOptions ParseDesktopOptions(const std::vector<std::string>& args) {
  DesktopOptions o;
  bool bounded = false;
  // The loop condition tests `error`, which is what keeps the first message from being replaced by
  // a later one.
  for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--fast") {
      o.fast = true;
    } else if (arg == "--window") {
      o.window = true;
    } else if (arg.rfind("--", 0) == 0) {
      // Both "--port=80" and "--port 80" are understood. Without an equals sign `eq` is npos and
      // substr keeps the whole argument as the name.
      const size_t eq = arg.find('=');
      const std::string option = arg.substr(0, eq);
      // Remembers that --seconds was used in either form, because its value alone cannot tell: a
      // user may ask for exactly the default of 120.
      bounded = bounded || option == "--seconds";
      // Built once, on the first option that gets here. A new option therefore needs its line in
      // DesktopUsage as well as its branch in Apply, or it is refused as unknown.
      static const std::vector<std::string> known = OptionsListed(DesktopUsage());
      if (std::find(known.begin(), known.end(), option) == known.end()) {
        o.error = UnknownOptionLine(option, known);
      } else if (eq != std::string::npos) {
        // Only the first equals sign separates, so a value may contain more of them, as a URL with
        // a query does.
        Apply(option, arg.substr(eq + 1), o);
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, so a value with a leading minus, as
        // in "--start -3,4", works. The increment keeps the loop from reading it again as an
        // option.
        Apply(option, args[++i], o);
      } else {
        o.error = option + " needs a value";
      }
    } else {
      o.error = "unexpected argument " + arg;
    }
  }
  // Checks that involve several options wait until the whole line is read, as the options may come
  // in any order.
  if (o.error.empty()) o.error = CheckVpsAddress(o.vps);
  // --port 0: every server the run starts on free ports, so that runs can share a machine.
  if (o.port == 0 && o.vps.host.empty() && !o.vps.inProcessGiven && !o.vps.portsGiven) o.vps.ports = {0, 0, 0};
  if (o.error.empty() && o.offset && !o.vps.host.empty()) o.error = "--offset sets the in-process pelorin-vps's localiser";
  // Catches only an explicit "visual". With --localiser left out the field is empty here, and the
  // choice is made later by ChooseLocaliser.
  if (o.error.empty() && o.offset && o.localiser == "visual") o.error = "--offset sets the test localiser, not the visual one";
  // A person at the window decides when the run ends.
  if (o.window && !bounded) o.seconds = kWindowSeconds;
  return o;
}

// This text is parsed as well as printed: ParseDesktopOptions draws the accepted option names from
// it through OptionsListed, so changing an option's spelling here changes what the command line
// accepts.
std::string DesktopUsage() {
  std::string text =
      "Usage: pelorin-desktop [options]\n"
      "Runs the module in desktop test mode on the sample airport (SHA, floor F2) and prints what\n"
      "it does as a timeline.\n\n"
      "  --backend URL    use the backend at URL (default: start one in-process on 127.0.0.1:17101)\n"
      "  --port N         the in-process backend's port (default 17101); 0: free ports for it and\n"
      "                   the in-process pelorin-vps alike. A default port that another run holds\n"
      "                   gives way to a free one; a port given does not\n"
      "  --fast           simulated time: 1/60 s per frame, held while a network transfer is under way\n"
      "  --until loaded   stop once the loading bar is full\n"
      "  --until located  stop at the first accepted location fix\n"
      "  --positioning vps|simulated\n"
      "                   vps (default): the positioning engine on a simulated phone against\n"
      "                   pelorin-vps; simulated: a location fix every second at the true pose\n"
      "  --walk FILE      the phone follows a recorded walk (pose file: frame, time in ms, rotation\n"
      "                   row by row, position) and the user's body with it\n"
      "  --vps HOST[:BASE]\n"
      "                   use the pelorin-vps at HOST: positioning on BASE (default 8000), the map-id\n"
      "                   lookup on BASE+999, the log collector on BASE+100; default: start one\n"
      "                   in-process on 127.0.0.1\n"
      "  --vps-port BASE|auto\n"
      "                   the in-process pelorin-vps's ports as above, or free ones\n"
      "  --vps-ports S,M,L\n"
      "                   its three ports (positioning, map-id lookup, log collector) one by one\n"
      "  --localiser visual|test\n"
      "                   the in-process pelorin-vps's localiser: visual answers each frame from its\n"
      "                   pixels against the maps of --maps; test from its tracking pose and where\n"
      "                   the tracking frame lies in the map (default: visual when the phone's\n"
      "                   camera sees the floor model and a map is there, else test)\n"
      "  --maps DIR       the visual localiser's map files (default: ../maps beside the program, the\n"
      "                   sample floor's map as the build makes it)\n"
      "  --offset X,Y,Z,YAW\n"
      "                   where the tracking frame lies for the test localiser (map frame: metres,\n"
      "                   y down, and degrees about the vertical), given once; default: where the\n"
      "                   phone's tracking starts, taken once\n"
      "  --seconds N      bound the run's wall-clock time (default 120)\n"
      "  --scenario FILE  a JSON list of steps run in order after loading (below)\n"
      "  --report FILE    write the run's report as JSON\n"
      "  --start X,Z      where the simulated user starts (default: the floor's entrance)\n"
      "  --data DIR       the read-only data folder, packaged bundles and files (default: ../data\n"
      "                   beside the program); nothing is written there\n"
      "  --run-dir DIR    where the run writes: the module's download cache, screenshots, state and\n"
      "                   log, the in-process backend's database (default: a fresh folder under the\n"
      "                   system's temporary folder, printed at the start and kept); new or empty,\n"
      "                   or an earlier run's, gone on with as a restarted app\n"
      "  --cache DIR      a download cache shared on purpose with other runs (the module empties it\n"
      "                   when it quits, as a phone does)\n"
      "  --seed N         seed of the random source (default 1), so that a run replays\n"
      "  --pictures DIR   the AR view as NNN-event.png at each event of the timeline, and map.png,\n"
      "                   the floor plan with the content, the walked path and the cameras\n"
      "  --video FILE     the run as an MP4 video at 30 frames per second of simulated time\n"
      "  --window         a window to watch and drive the run: arrows/WASD walk and turn, a drag\n"
      "                   with the right mouse button looks, a click taps, Escape is the back key;\n"
      "                   the run ends when it closes (bound: --seconds, default a day)\n"
      "  --drift P,D      the phone's tracking drifts by P % of the distance walked and D degrees of\n"
      "                   heading a minute (default 1,0.5; 0,0: none)\n"
      "  --sensor-noise S the phone camera's read-out noise in gray levels (default 2; 0: none)\n"
      "  --sensor-exposure MS\n"
      "                   each camera frame's exposure: the image smears by the camera's motion in\n"
      "                   that time (default 10; 0: no blur)\n"
      "  --sensor-gain G  the exposure's brightness factor (default 1)\n"
      "  --record-scan DIR\n"
      "                   a scan of the run for map building: the camera's gray frames, their depth,\n"
      "                   intrinsics and true poses, DIR/scan.json (docs/positioning.md)\n"
      "  --scan-fps N     camera frames the scan keeps per second of the run (default 2; 0: all)\n"
      "  --help           this text\n\n"
      "Scenario steps:\n";
  // The step table comes from the scenario code, so the help follows the steps that code knows.
  text += ScenarioStepTable();
  text +=
      "\nExit status: 0 when the run did what was asked; 1 when the backend cannot be reached, the\n"
      "floor model is refused or does not load within the bound, --until located gets no fix, a\n"
      "step cannot be done or the walk leaves the floor; 2 for a bad command line.\n";
  return text;
}

}  // namespace pel::desktop
