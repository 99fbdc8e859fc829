/*
 * Plays a folder of gray PGM images as camera frames, either one after another or by the caller's
 * clock. Open has to succeed first: it sorts the files, reads each one to check it and loads the
 * frame times. Next and At then pick an index for Show, which reads that file again into the one
 * shared pixel buffer.
 */
#include "RecordedWalk.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vpas {
namespace {

constexpr double kDefaultFrameMs = 1000.0 / 30.0;

bool ReadPgmNumber(std::istream& in, int& value) {
  while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
  return static_cast<bool>(in >> value);
}

/// Times from the pose file's second values; frames past its end follow at 30 per second.
std::vector<double> FrameTimes(const std::string& folder, size_t frames) {
  // Reading stops at the first line without a numeric second value. With no file the times are 0,
  // 33.3, 66.7 and so on; a file ending at 500 goes on with 533.3.
  std::vector<double> times;
  std::ifstream in(folder + "/poses.txt");
  std::string line;
  while (times.size() < frames && std::getline(in, line)) {
    std::istringstream pieces(line);
    std::string first, second;
    double ms = 0;
    pieces >> first >> second;
    auto [end, error] = std::from_chars(second.data(), second.data() + second.size(), ms);
    if (second.empty() || error != std::errc()) break;
    times.push_back(ms);
  }
  while (times.size() < frames) times.push_back(times.empty() ? 0 : times.back() + kDefaultFrameMs);
  return times;
}

}  // namespace

bool ReadPgm(const std::string& path, std::vector<uint8_t>& pixels, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  if (!(in >> magic) || magic != "P5" || !ReadPgmNumber(in, width) || !ReadPgmNumber(in, height) ||
      !ReadPgmNumber(in, maxValue) || maxValue != 255 || width <= 0 || height <= 0) {
    return false;
  }
  // Just one whitespace byte parts the header from the pixels; skipping more could swallow pixels
  // whose value equals a space.
  in.get();
  pixels.resize(static_cast<size_t>(width) * height);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size())));
}

bool RecordedWalk::Open(const std::string& folder, std::string& error) {
  *this = RecordedWalk();
  std::error_code code;
  for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
    if (entry.path().extension() == ".pgm") files_.push_back(entry.path().string());
  }
  if (code || files_.empty()) {
    error = "no frames (*.pgm) in \"" + folder + "\"";
    return false;
  }
  // Directory order is unspecified, and text order is frame order only while the numbers are
  // padded to equal length.
  std::sort(files_.begin(), files_.end());
  int width = 0, height = 0;
  for (const std::string& file : files_) {
    int w = 0, h = 0;
    // The width stays 0 until the first file has set the size for the rest.
    if (!ReadPgm(file, plane_, w, h) || (width && (w != width || h != height))) {
      error = "\"" + file + "\" is not a binary PGM of the walk's size";
      return false;
    }
    width = w, height = h;
  }
  timesMs_ = FrameTimes(folder, files_.size());
  return true;
}

CameraFrameData RecordedWalk::Show(size_t index) {
  int width = 0, height = 0;
  CameraFrameData frame{};
  if (!ReadPgm(files_[index], plane_, width, height)) {
    ended_ = true;
    frame.FrameID = -2;
    return frame;
  }
  shown_ = index;
  // Both pointers lead into plane_, so the next Show overwrites the picture handed out here.
  frame.FrameDataY = frame.FrameDataForAlgo = plane_.data();
  frame.FrameID = static_cast<int32_t>(index + 1);
  return frame;
}

CameraFrameData RecordedWalk::Next() {
  if (next_ >= files_.size()) {
    ended_ = true;
    return CameraFrameData{nullptr, nullptr, nullptr, nullptr, -2};
  }
  return Show(next_++);
}

CameraFrameData RecordedWalk::At(double timeMs) {
  if (files_.empty()) return CameraFrameData{nullptr, nullptr, nullptr, nullptr, -2};
  if (!startMs_) startMs_ = timeMs;
  const double elapsed = timeMs - *startMs_;
  // The last frame stays current for one default frame period before the walk ends.
  if (elapsed > timesMs_.back() + kDefaultFrameMs) {
    ended_ = true;
    return CameraFrameData{nullptr, nullptr, nullptr, nullptr, -2};
  }
  // With times 0, 33.3 and 66.7, an elapsed 40 gives upper_bound position 2, so index 1. The max
  // holds index 0 for a time before the first frame.
  const size_t index = static_cast<size_t>(
      std::max<std::ptrdiff_t>(0, std::upper_bound(timesMs_.begin(), timesMs_.end(), elapsed) - timesMs_.begin() - 1));
  if (shown_ == index) return CameraFrameData{nullptr, nullptr, nullptr, nullptr, 0};
  return Show(index);
}

}  // namespace vpas
