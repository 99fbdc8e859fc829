/*
 * Names pictures, queues copies for a worker to encode, and keeps the list of those written. Add
 * and AddNamed both end in Write, which lists a name as soon as it is queued. The worker reports a
 * failure through failed_ under the mutex, and pictures() later moves it to failures_ and takes
 * the name off the list. The worker task leaves pictures_ and failures_ alone, so the calling side
 * uses them without the lock.
 */
#include "engine/render/PictureLog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/core/Debug.h"
#include "engine/render/ScreenCapture.h"

namespace pel {

PictureLog::PictureLog(std::string folder) : folder_(std::move(folder)) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
}

namespace {

/// The length of the UTF-8 sequence starting `text[at]`, or 0 when it is not a whole one.
size_t SequenceLength(const std::string& text, size_t at, char32_t& c) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // Continuation bytes (0x80 to 0xBF) and the overlong leads 0xC0 and 0xC1 give 0.
  const size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  // Keeps the lead byte's payload bits, then adds six per following byte: E5 AF BC starts as 5,
  // becomes 0x16F, then 0x5BFC.
  c = lead & (0x3F >> (length - 1));
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  return length;
}

/// Letters and digits beyond ASCII are words; spaces and punctuation (Latin-1, general, CJK,
/// full-width) are not.
bool IsWordCharacter(char32_t c) {
  if (c < 0xC0 || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE30 && c <= 0xFE4F)) return false;
  if (c >= 0xFF00 && c <= 0xFF65) return (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A);
  // The multiplication and division signs sit among the Latin-1 letters.
  return c != 0xD7 && c != 0xF7;
}

}  // namespace

// A '-' is added only after a character that is not one, so runs of separators collapse and none
// leads the name.
std::string PictureLog::FileSafe(const std::string& event) {
  std::string out;
  for (size_t i = 0; i < event.size();) {
    const char c = event[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    char32_t wide = 0;
    const size_t length = static_cast<unsigned char>(c) < 0x80 ? 1 : SequenceLength(event, i, wide);
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
      out += lower;
    } else if (length > 1 && IsWordCharacter(wide)) {
      out += event.substr(i, length);
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
    // Moves at least one byte, so the loop ends even where no sequence could be read.
    i += std::max<size_t>(length, 1);
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "event" : out;
}

std::string PictureLog::Add(const std::string& event, const Texture& picture) {
  char number[16];
  // Three digits is a minimum width: 1000 gives "1000-". The number is used up even when Write
  // refuses the picture.
  std::snprintf(number, sizeof number, "%03d-", next_++);
  return Write(number + FileSafe(event) + ".png", picture);
}

std::string PictureLog::AddNamed(const std::string& fileName, const Texture& picture) {
  // More than four characters rules out a bare ".png"; refusing separators keeps the file directly
  // in the folder.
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
  // The task owns this copy, so the caller may change or drop its picture at once.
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
  // Wait must come before the lock: a failing task needs the mutex to finish, so waiting while
  // holding it would deadlock.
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
