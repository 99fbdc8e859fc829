#pragma once
// The running application: which platform it is, its folders, and quitting.
#include <functional>
#include <string>
#include <vector>

namespace pel {

enum class RuntimePlatform { Android, IPhonePlayer, OSXPlayer, OSXEditor, WindowsPlayer, WindowsEditor, LinuxPlayer };

/// Folders and platform for a world; defaults put the folders under the user's data folder.
struct ApplicationSettings {
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  /// Read-only data shipped with the program.
  std::string dataPath;
  /// Writable data that survives restarts.
  std::string persistentDataPath;
  /// Packaged files read as they are (videos, bundles).
  std::string streamingAssetsPath;
};

/// Settings with the default folders: $XDG_DATA_HOME (or ~/.local/share) + "/pelorin/...".
ApplicationSettings DefaultApplicationSettings();

const char* PlatformName(RuntimePlatform platform);
/// Parses "android", "iphone", "osx", "windows", "linux" (and the enum names); false if unknown.
bool ParsePlatform(const std::string& text, RuntimePlatform& out);

class Application {
 public:
  explicit Application(ApplicationSettings settings);

  RuntimePlatform platform() const { return settings_.platform; }
  void SetPlatform(RuntimePlatform platform) { settings_.platform = platform; }
  bool isDesktop() const;
  bool isEditor() const;
  const std::string& dataPath() const { return settings_.dataPath; }
  const std::string& persistentDataPath() const { return settings_.persistentDataPath; }
  const std::string& streamingAssetsPath() const { return settings_.streamingAssetsPath; }

  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  /// Seconds before the screen dims; a negative value means never.
  int sleepTimeout() const { return sleepTimeout_; }
  void SetSleepTimeout(int seconds) { sleepTimeout_ = seconds; }

  /// Called once when the application quits, in the order added.
  void AddQuitListener(std::function<void()> listener) { quitListeners_.push_back(std::move(listener)); }
  /// Runs the quit listeners (once) and asks the real-time loop to stop.
  void Quit();
  bool quitRequested() const { return quitRequested_; }

 private:
  ApplicationSettings settings_;
  int targetFrameRate_ = 60;
  int sleepTimeout_ = -2;
  bool quitRequested_ = false;
  std::vector<std::function<void()>> quitListeners_;
};

}  // namespace pel
