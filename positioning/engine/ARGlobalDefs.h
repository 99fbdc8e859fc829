#pragma once
// Which platform the positioning package acts as. Only the facade's component in the AR scenes
// changes it; with the generic desktop value no native call is made.
#include <cstdint>

namespace pel {

enum class ARPlatform : int32_t { Ios = 0, Android = 1, Desktop = 2, EditorMac = 3, EditorWin = 4 };

struct ARGlobalDefs {
  static inline ARPlatform gPlatform = ARPlatform::Desktop;

  static bool IsAndroidPlatform() { return gPlatform == ARPlatform::Android; }
  static bool IsIosPlatform() { return gPlatform == ARPlatform::Ios; }
  static bool IsEditorMacPlatform() { return gPlatform == ARPlatform::EditorMac; }
  static bool IsEditorWinPlatform() { return gPlatform == ARPlatform::EditorWin; }
  /// macOS or Windows desktop: calls go through the desktop binding.
  static bool IsDesktopBinding() { return IsEditorMacPlatform() || IsEditorWinPlatform(); }
};

}  // namespace pel
