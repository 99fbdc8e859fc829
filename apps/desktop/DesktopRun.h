#pragma once
// One run of the module in desktop test mode: the backend, the frame loop, the simulated user,
// the scenario and the report.
#include <filesystem>

#include "apps/desktop/DesktopOptions.h"

namespace pel::desktop {

/// The request envelope whose header the module uses in desktop test mode (the sample user).
inline constexpr const char* kDesktopTestData =
    R"({"header":{"appId":"pelorin-desktop","channelSource":"desktop","clientName":"pelorin-desktop",)"
    R"("clientVersion":"1.0","deviceId":"desktop-0001","deviceType":"linux","token":"desktop-token",)"
    R"("uid":"1000001","version":"1.0"},"request":{}})";

/// Runs as `options` say, with the program's folder `exeDir`; returns the exit status.
int RunDesktop(const DesktopOptions& options, const std::filesystem::path& exeDir);

}  // namespace pel::desktop
