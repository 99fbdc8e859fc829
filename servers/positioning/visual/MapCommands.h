#pragma once
// pelorin-vps's map subcommands: "build-map" makes a floor's map from a scan (or from a floor
// model it renders a grid scan of), "eval" measures the visual localiser on a scan the map was
// not built from. Each returns the program's exit status; progress and results go to standard
// output, errors to standard error.
#include <string>
#include <vector>

namespace pel::vps_server {

/// build-map (--scan DIR | --floor BUNDLE) --map-id N --out FILE
int RunBuildMap(const std::vector<std::string>& args);
/// eval --map FILE --scan DIR [--every N] [--json FILE] [--frames FILE]: 0 when every goal is
/// met, 3 when one is not.
int RunEvaluation(const std::vector<std::string>& args);
/// The subcommands' part of --help.
const char* MapCommandsUsage();

}  // namespace pel::vps_server
