/*
 * Works out the default folders from the environment, converts platforms to and from text, and
 * runs the quit listeners. The platform lives in the settings an `Application` is built with, and
 * the desktop and editor tests read it afresh on each call, so `SetPlatform` takes effect at once.
 */
#include "engine/core/Application.h"

#include <cstdlib>
#include <exception>

#include "engine/core/Debug.h"

namespace pel {

ApplicationSettings DefaultApplicationSettings() {
  std::string base;
  // A variable that is set but empty counts as missing. With only HOME=/home/user, `dataPath`
  // becomes /home/user/.local/share/pelorin/data. The paths are only put together here; no folder
  // is created.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.local/share";
  } else {
    base = "/tmp";
  }
  base += "/pelorin";
  ApplicationSettings s;
  s.dataPath = base + "/data";
  s.persistentDataPath = base + "/persistent";
  s.streamingAssetsPath = base + "/streaming";
  return s;
}

const char* PlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
    case RuntimePlatform::OSXPlayer: return "OSXPlayer";
    case RuntimePlatform::OSXEditor: return "OSXEditor";
    case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
    case RuntimePlatform::WindowsEditor: return "WindowsEditor";
    case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
  }
  // Reached only by a value outside the enum.
  return "LinuxPlayer";
}

bool ParsePlatform(const std::string& text, RuntimePlatform& out) {
  struct Entry {
    const char* name;
    RuntimePlatform platform;
  };
  static const Entry entries[] = {
      {"android", RuntimePlatform::Android},     {"iphone", RuntimePlatform::IPhonePlayer},
      {"osx", RuntimePlatform::OSXPlayer},       {"windows", RuntimePlatform::WindowsPlayer},
      {"linux", RuntimePlatform::LinuxPlayer},   {"desktop", RuntimePlatform::LinuxPlayer},
  };
  for (const Entry& e : entries) {
    // Case matters: "android" and "Android" match, "ANDROID" does not. `out` is left alone when
    // nothing matches.
    if (text == e.name || text == PlatformName(e.platform)) {
      out = e.platform;
      return true;
    }
  }
  // The editors have no short name, so they are matched by their full names alone.
  for (auto p : {RuntimePlatform::OSXEditor, RuntimePlatform::WindowsEditor}) {
    if (text == PlatformName(p)) {
      out = p;
      return true;
    }
  }
  return false;
}

Application::Application(ApplicationSettings settings) : settings_(std::move(settings)) {}

bool Application::isDesktop() const {
  return settings_.platform != RuntimePlatform::Android && settings_.platform != RuntimePlatform::IPhonePlayer;
}

bool Application::isEditor() const {
  return settings_.platform == RuntimePlatform::OSXEditor || settings_.platform == RuntimePlatform::WindowsEditor;
}

void Application::Quit() {
  if (quitRequested_) return;
  // Set before the listeners run, so a listener that calls `Quit` itself returns at once instead
  // of starting the round again.
  quitRequested_ = true;
  for (auto& listener : quitListeners_) {
    try {
      listener();
    } catch (const std::exception& e) {
      Debug::LogException(std::string("quit listener failed: ") + e.what());
    }
  }
}

}  // namespace pel
