// pelorin-desktop: the module in desktop test mode on the sample airport, with a simulated user.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/desktop/DesktopOptions.h"
#include "apps/desktop/DesktopRun.h"
#include "engine/text/Nearest.h"

namespace {

// On Linux /proc/self/exe links to the running program, so the folder does not depend on where it
// was started. If the link cannot be read, the current folder is used.
std::filesystem::path ExecutableDir() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace pel::desktop;
  DesktopOptions options = ParseDesktopOptions(std::vector<std::string>(argv + 1, argv + argc));
  // Help is tested before the error, so it wins when both are set.
  if (options.help) {
    std::fputs(DesktopUsage().c_str(), stdout);
    return 0;
  }
  if (!options.error.empty()) {
    std::fputs(pel::CommandLineError("pelorin-desktop", options.error).c_str(), stderr);
    return 2;
  }
  return RunDesktop(options, ExecutableDir());
}
