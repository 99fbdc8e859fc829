/*
 * Records camera frames as pairs of 16-bit-sample PNG inputs, one gray and one depth, plus a JSON
 * index that ties each pair to its intrinsics, pose and time. Open makes the folders first; then
 * the caller asks Wants before handing a frame to Add, and ends with Finish. Add writes both
 * pictures and keeps the frame's index entry as ready JSON text in memory, from which WriteIndex
 * rebuilds the whole index. The first failure is kept in error_, and from then on Wants, Add and
 * Finish all return false.
 */
#include "apps/desktop/ScanRecorder.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/assets/GrayPng.h"
#include "engine/json/JsonWriter.h"

namespace pel::desktop {
namespace fs = std::filesystem;
namespace {

/// The index is rewritten after this many new frames.
constexpr size_t kIndexEvery = 50;
/// The depth picture's unit and its largest value.
constexpr double kMillimetres = 1000;
constexpr double kFarthestMillimetres = 65535;

/// Writes through a temporary file, so a reader never meets half a file.
bool WriteWhole(const fs::path& path, const std::string& bytes, std::string& error) {
  // The temporary file sits beside its target, so the rename stays within one folder.
  const fs::path temporary = path.string() + ".part";
  {
    // The inner block closes the stream before the rename; some platforms refuse to rename an open
    // file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
      error = "cannot write " + temporary.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) error = "cannot write " + path.string() + ": " + ec.message();
  return !ec;
}

GrayPicture GrayOf(const GrayImage& image) {
  return {image.width, image.height, 8, std::vector<uint16_t>(image.pixels.begin(), image.pixels.end())};
}

/// Millimetres; 0 where nothing was drawn or farther than 16 bits reach.
GrayPicture DepthOf(const DepthImage& depth) {
  GrayPicture out{depth.width, depth.height, 16, std::vector<uint16_t>(depth.metres.size())};
  for (size_t i = 0; i < depth.metres.size(); ++i) {
    const double mm = std::round(depth.metres[i] * kMillimetres);
    // 1.2346 m becomes 1235; 70 m would be 70000, past 65535, so it becomes 0. NaN fails both
    // comparisons and becomes 0 too.
    out.samples[i] = mm > 0 && mm <= kFarthestMillimetres ? static_cast<uint16_t>(mm) : 0;
  }
  return out;
}

std::string Entry(const ScanFrame& frame, const std::string& gray, const std::string& depth) {
  std::string out;
  JsonWriter w(out);
  w.BeginObject();
  w.Key("gray"), w.String(gray);
  w.Key("depth"), w.String(depth);
  w.Key("width"), w.Integer(frame.intrinsics.width);
  w.Key("height"), w.Integer(frame.intrinsics.height);
  w.Key("fx"), w.Double(frame.intrinsics.fx);
  w.Key("fy"), w.Double(frame.intrinsics.fy);
  w.Key("cx"), w.Double(frame.intrinsics.cx);
  w.Key("cy"), w.Double(frame.intrinsics.cy);
  w.Key("cameraToMap");
  w.BeginArray();
  // Column by column, so the translation is at places 12 to 14 of the 16 numbers.
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) w.Double(frame.cameraToMap[column][row]);
  }
  w.EndArray();
  w.Key("seconds"), w.Double(frame.seconds);
  w.EndObject();
  return out;
}

}  // namespace

ScanRecorder::ScanRecorder(std::string folder, double framesPerSecond)
    : folder_(std::move(folder)), framesPerSecond_(framesPerSecond) {}

bool ScanRecorder::Open(std::string& error) {
  std::error_code ec;
  for (const char* sub : {"gray", "depth"}) fs::create_directories(fs::path(folder_) / sub, ec);
  if (!fs::is_directory(fs::path(folder_) / "depth")) {
    error = "cannot make the scan folder " + folder_;
    return false;
  }
  return true;
}

// With 5 frames a second, a frame added at 0.47 s sets next_ to (floor(2.35) + 1) / 5 = 0.6, and
// frames before that are turned down.
bool ScanRecorder::Wants(double seconds) const { return error_.empty() && seconds >= next_; }

bool ScanRecorder::Add(const ScanFrame& frame) {
  if (!error_.empty()) return false;
  char name[32];
  // The number is the frame's place in the index, from 000000.png.
  std::snprintf(name, sizeof name, "%06zu.png", entries_.size());
  const std::string gray = std::string("gray/") + name, depth = std::string("depth/") + name;
  const std::string grayPng = EncodeGrayPNG(GrayOf(frame.gray));
  const std::string depthPng = EncodeGrayPNG(DepthOf(frame.depth));
  if (grayPng.empty() || depthPng.empty()) return Fail("a camera frame without its picture or depth");
  std::string why;
  if (!WriteWhole(fs::path(folder_) / gray, grayPng, why) || !WriteWhole(fs::path(folder_) / depth, depthPng, why)) {
    return Fail(why);
  }
  // Only after both pictures are written, so the index does not list a frame whose writing failed.
  entries_.push_back(Entry(frame, gray, depth));
  // The next frame on the rate's grid, so the rate holds however the frames fall; at most one a
  // frame.
  next_ = framesPerSecond_ > 0 ? (std::floor(frame.seconds * framesPerSecond_) + 1) / framesPerSecond_
                               : std::nextafter(frame.seconds, frame.seconds + 1);
  return entries_.size() % kIndexEvery != 0 || WriteIndex();
}

bool ScanRecorder::Finish() { return error_.empty() && WriteIndex(); }

bool ScanRecorder::WriteIndex() {
  std::string text = "{\"format\":\"pelorin-scan\",\"version\":1,\"frames\":[\n";
  for (size_t i = 0; i < entries_.size(); ++i) text += entries_[i] + (i + 1 < entries_.size() ? ",\n" : "\n");
  text += "]}\n";
  std::string why;
  // Fail returns false, so the result is true only when the file was written.
  return WriteWhole(fs::path(folder_) / "scan.json", text, why) || Fail(why);
}

bool ScanRecorder::Fail(const std::string& why) {
  error_ = "cannot write the scan to " + folder_ + ": " + why;
  return false;
}

Mat4 ScanRecorder::CameraToMap(Vec3 position, Quat rotation) {
  // Flipping y on the right takes the y-down camera to the engine's y-up one; flipping it on the
  // left takes the content frame to the map. A camera at (1, 1.5, 2) ends up at (1, -1.5, 2).
  const Mat4 y = glm::scale(Mat4(1.0f), Vec3(1, -1, 1));
  return y * TRS(position, rotation, vec3::one) * y;
}

}  // namespace pel::desktop
