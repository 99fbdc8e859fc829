/*
 * Appends each log message to one text file, whose path is worked out once, when the logger is
 * built. An empty path turns the logger off, so it then neither deletes nor writes.
 */
#include "core/FileLogger.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/World.h"

namespace pel {
namespace {

std::string LogPath() {
  if (!World::Exists()) return {};
  const Application& app = World::Get().application();
  switch (app.platform()) {
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor: return app.dataPath() + "/log.txt";
    case RuntimePlatform::IPhonePlayer:
    case RuntimePlatform::Android: return app.persistentDataPath() + "/log.txt";
    default: return {};
  }
}

std::tm NowLocal() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

FileLogger::FileLogger(bool isClear) : path(LogPath()), localTime(NowLocal) {
  if (isClear && !path.empty()) {
    // The error_code overload keeps a missing or locked file from throwing out of the constructor.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
}

void FileLogger::Log(const std::string& condition, const std::string& stackTrace, LogType type) {
  if (path.empty()) return;
  std::tm t = localTime();
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &t);
  // Closing the stream at return hands each entry to the system before the next message. If the
  // file cannot be opened, the message is dropped.
  std::ofstream out(path, std::ios::app | std::ios::binary);
  if (!out) return;
  out << '[' << stamp << "] " << LogTypeName(type) << ": " << condition << '\n' << stackTrace << '\n';
}

}  // namespace pel
