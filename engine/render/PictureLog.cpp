#include "engine/render/PictureLog.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/Debug.h"
#include "engine/render/ScreenCapture.h"

namespace pel {

PictureLog::PictureLog(std::string folder) : folder_(std::move(folder)) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
}

std::string PictureLog::FileSafe(const std::string& event) {
  std::string out;
  for (char c : event) {
    char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    bool keep = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9');
    if (keep) {
      out += lower;
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "event" : out;
}

std::string PictureLog::Add(const std::string& event, const Texture& picture) {
  char number[16];
  std::snprintf(number, sizeof number, "%03d-", next_++);
  return Write(number + FileSafe(event) + ".png", picture);
}

std::string PictureLog::AddNamed(const std::string& fileName, const Texture& picture) {
  bool plain = fileName.size() > 4 && fileName.find_first_of("/\\") == std::string::npos && fileName[0] != '.' &&
               fileName.compare(fileName.size() - 4, 4, ".png") == 0;
  if (!plain) {
    Debug::LogError("picture name refused: " + fileName);
    return {};
  }
  return Write(fileName, picture);
}

std::string PictureLog::Write(const std::string& fileName, const Texture& picture) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder_, ec)) {
    Debug::LogError("picture " + fileName + " not written: " + folder_ + " is not a folder");
    return {};
  }
  auto copy = std::make_shared<Texture>(picture);
  const std::string path = (std::filesystem::path(folder_) / fileName).string();
  worker_.Post([this, copy, fileName, path] {
    std::string error;
    if (SavePNG(*copy, path, &error)) return;
    std::lock_guard lock(mutex_);
    failed_.emplace_back(fileName, "picture " + fileName + " not written: " + error);
  });
  pictures_.push_back(fileName);
  return fileName;
}

const std::vector<std::string>& PictureLog::pictures() {
  worker_.Wait();
  std::lock_guard lock(mutex_);
  for (const auto& [name, line] : failed_) {
    Debug::LogError(line);
    std::erase(pictures_, name);
    failures_.push_back(line);
  }
  failed_.clear();
  return pictures_;
}

}  // namespace pel
