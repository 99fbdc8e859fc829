#pragma once
// Which localiser the runner's in-process pelorin-vps answers with: the visual one where the
// phone's camera draws the floor model and a map of it is there, else the test one.
#include <filesystem>
#include <string>

#include "apps/desktop/DesktopOptions.h"

namespace pel::desktop {

struct LocaliserChoice {
  /// "visual" or "test".
  std::string kind;
  /// The visual localiser's map files.
  std::string mapsDir;
  /// Why, for the timeline.
  std::string why;
  /// Set when the run cannot have what was asked for.
  std::string error;
};

/// `--localiser` as given, or the default; `camera` says whether the phone's camera draws the
/// floor model (`noCamera` why not), `exeDir` is the program's folder.
LocaliserChoice ChooseLocaliser(const DesktopOptions& options, bool camera, const std::string& noCamera,
                                const std::filesystem::path& exeDir);

}  // namespace pel::desktop
