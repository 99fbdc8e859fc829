#pragma once
// The platform bindings of the native positioning library. Each holds the callbacks handed to
// the library, so they live as long as the binding; the calls themselves are the library's C
// calls (on Linux both the Android and the desktop binding reach the same library).
#include <cstdint>

#include "positioning/client/ARSingleton.h"
#include "vpasplugin/vpasplugin.h"

namespace pel {

class AndroidPlugins : public ARSingleton<AndroidPlugins> {
 public:
  /// Hands both callbacks to the library.
  void RegisterCallbacks(OnTrackFrameCallBackFunc frame, OnGetLocationCallBackFunc location);

  OnTrackFrameCallBackFunc OnTrackFrameCallback = nullptr;
  OnGetLocationCallBackFunc OnGetLocationCallback = nullptr;
};

class MacOSPlugins : public ARSingleton<MacOSPlugins> {
 public:
  void RegisterCallbacks(OnTrackFrameCallBackFunc frame, OnGetLocationCallBackFunc location);
  /// Registers the log callback, which logs "SIZE = " + size, then the text.
  void ShowLog();
  static void LogCallback(const char* message, int32_t size);

  OnTrackFrameCallBackFunc OnTrackFrameCallback = nullptr;
  OnGetLocationCallBackFunc OnGetLocationCallback = nullptr;
};

/// No native call is bound on iOS.
class IosPlugins : public ARSingleton<IosPlugins> {
 public:
  OnTrackFrameCallBackFunc OnTrackFrameCallback = nullptr;
  OnGetLocationCallBackFunc OnGetLocationCallback = nullptr;
};

}  // namespace pel
