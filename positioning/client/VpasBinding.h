#pragma once
// Which binding of the native positioning library the running platform goes through: the
// Android one, the desktop one (macOS and Windows players and editors) or none (iOS and any
// other platform, on which no native call is made): the platform the positioning facade picked
// (ARGlobalDefs), else the world's.
namespace pel {

enum class VpasBinding { None, Android, Desktop };

/// From the world's platform.
VpasBinding CurrentVpasBinding();

}  // namespace pel
