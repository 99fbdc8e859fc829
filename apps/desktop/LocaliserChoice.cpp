/*
 * Settles on the test or the visual localiser by elimination: an explicit choice comes first, then
 * a given offset, a missing camera or missing maps each keep the test one, and the visual one is
 * left over. An error is set only when the visual one was asked for by name.
 */
#include "apps/desktop/LocaliserChoice.h"

#include <system_error>

namespace pel::desktop {
namespace {

namespace fs = std::filesystem;

bool HoldsMaps(const fs::path& folder) {
  std::error_code ec;
  // A folder that is missing or cannot be read sets ec and ends the loop, so it counts as holding
  // no maps.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".map") return true;
  }
  return false;
}

}  // namespace

LocaliserChoice ChooseLocaliser(const DesktopOptions& options, bool camera, const std::string& noCamera,
                                const fs::path& exeDir) {
  // With exeDir /a/bin the default folder is /a/maps.
  LocaliserChoice choice{"test", options.mapsDir.empty() ? (exeDir.parent_path() / "maps").string() : options.mapsDir, "", ""};
  const bool maps = HoldsMaps(choice.mapsDir);
  if (options.localiser == "test") {
    choice.why = "--localiser test";
  } else if (options.localiser == "visual") {
    if (!camera) choice.error = "--localiser visual needs the phone's camera: a renderer (" + noCamera + ")";
    if (camera && !maps) choice.error = "--localiser visual: no map files (*.map) in " + choice.mapsDir;
    choice.kind = "visual";
    choice.why = "on the maps in " + choice.mapsDir;
  } else if (options.offset) {
    choice.why = "--offset given";
  } else if (!camera) {
    choice.why = "no renderer (" + noCamera + "), so no camera frames to see";
  } else if (!maps) {
    choice.why = "no map files (*.map) in " + choice.mapsDir;
  } else {
    choice.kind = "visual";
    choice.why = "on the maps in " + choice.mapsDir;
  }
  return choice;
}

}  // namespace pel::desktop
