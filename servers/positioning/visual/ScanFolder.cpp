/*
 * Reads a recorded scan in two steps: ReadScanIndex parses and checks scan.json, then
 * LoadScanFrame loads one frame's pictures on demand from that index. ReadEntry checks a frame's
 * paths, size, intrinsics and pose before anything uses them, and a single bad frame rejects the
 * whole index. The picture sizes stated there are what LoadScanFrame holds the decoded files to.
 * Failures come back as nullopt with a message that names the scan and, where there is one, the
 * frame.
 */
#include "servers/positioning/visual/ScanFolder.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/assets/GrayPng.h"
#include "engine/json/JsonValue.h"

namespace pel::vps_server {
namespace {

namespace fs = std::filesystem;

// Binary mode matters: the PNG pictures come through here too, and translated line ends would
// corrupt them.
std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// A relative path that stays inside the folder.
bool Contained(const std::string& path) {
  // An empty path is refused, as joined to the folder it would name the folder itself.
  if (path.empty() || fs::path(path).is_absolute()) return false;
  for (const fs::path& part : fs::path(path)) {
    // Whole components are compared, so "a..b.png" passes, while "gray/../x.png" is refused even
    // though it would end up inside.
    if (part == "..") return false;
  }
  return true;
}

// Writes `out` only on success, so a caller may set a default first and ignore the result, as
// ReadEntry does for "seconds".
bool Number(const JsonValue& frame, const char* key, double& out) {
  const JsonValue* v = frame.Find(key);
  if (!v || !v->isNumber() || !std::isfinite(v->asDouble())) return false;
  out = v->asDouble();
  return true;
}

std::optional<ScanEntry> ReadEntry(const JsonValue& frame, std::string& why) {
  ScanEntry e;
  const JsonValue* gray = frame.Find("gray");
  const JsonValue* depth = frame.Find("depth");
  const JsonValue* pose = frame.Find("cameraToMap");
  double width = 0, height = 0;
  // "gray" is required; "depth" may be absent or null, for a scan without a depth sensor's
  // pictures.
  if (!gray || !Contained(gray->asString()) || (depth && !depth->isNull() && !Contained(depth->asString()))) {
    why = "\"gray\" and \"depth\" must be paths inside the scan's folder";
    return std::nullopt;
  }
  // The size is checked while still a double, so the casts to int below cannot overflow; a
  // fraction is cut off, 640.7 becoming 640.
  if (!Number(frame, "width", width) || !Number(frame, "height", height) || !Number(frame, "fx", e.fx) || !Number(frame, "fy", e.fy) ||
      !Number(frame, "cx", e.cx) || !Number(frame, "cy", e.cy) || width < 1 || height < 1 || width > 8192 || height > 8192 || e.fx <= 0 ||
      e.fy <= 0) {
    why = "needs a size of 1 to 8192 pixels and positive focal lengths";
    return std::nullopt;
  }
  if (!pose || pose->kind() != JsonValue::Kind::Array || pose->items().size() != 16) {
    why = "\"cameraToMap\" needs 16 numbers";
    return std::nullopt;
  }
  for (size_t i = 0; i < 16; ++i) {
    const JsonValue& v = pose->items()[i];
    if (!v.isNumber() || !std::isfinite(v.asDouble())) {
      why = "\"cameraToMap\" needs 16 numbers";
      return std::nullopt;
    }
    e.cameraToMap[i] = v.asDouble();
  }
  e.gray = gray->asString();
  // An absent depth is kept as an empty path, which LoadScanFrame reports if depth is asked for.
  e.depth = depth ? depth->asString() : "";
  e.width = static_cast<int>(width);
  e.height = static_cast<int>(height);
  // Optional: a missing or non-finite time leaves the 0 that ScanEntry starts with.
  Number(frame, "seconds", e.seconds);
  return e;
}

}  // namespace

std::optional<ScanIndex> ReadScanIndex(const std::string& folder, std::string& error) {
  const fs::path index = fs::path(folder) / "scan.json";
  std::optional<std::string> text = ReadFile(index);
  if (!text) {
    error = "scan " + folder + ": no scan.json";
    return std::nullopt;
  }
  std::string why;
  std::optional<JsonValue> root = JsonValue::Parse(*text, &why);
  if (!root) {
    error = index.string() + ": " + why;
    return std::nullopt;
  }
  const JsonValue* format = root->Find("format");
  const JsonValue* version = root->Find("version");
  const JsonValue* frames = root->Find("frames");
  if (!format || format->asString() != "pelorin-scan" || !version || version->asInteger() != 1 || !frames ||
      frames->kind() != JsonValue::Kind::Array) {
    error = index.string() + ": not a pelorin-scan of version 1 with a list of frames";
    return std::nullopt;
  }
  ScanIndex scan{folder, {}};
  for (size_t i = 0; i < frames->items().size(); ++i) {
    std::optional<ScanEntry> entry = ReadEntry(frames->items()[i], why);
    if (!entry) {
      // Frames are numbered from 0 in messages, matching the index LoadScanFrame takes.
      error = index.string() + ": frame " + std::to_string(i) + ": " + why;
      return std::nullopt;
    }
    scan.frames.push_back(std::move(*entry));
  }
  return scan;
}

// `i` must be below scan.frames.size(): at() throws std::out_of_range for a larger one instead of
// filling `error`.
std::optional<ScanFrame> LoadScanFrame(const ScanIndex& scan, size_t i, bool withDepth, std::string& error) {
  ScanFrame frame{scan.frames.at(i), {}, {}};
  const ScanEntry& e = frame.entry;
  // Reads, decodes and checks one picture. Bit depth and size are compared here so that the code
  // after it can index samples by the entry's width and height.
  auto load = [&](const std::string& name, int bits) -> std::optional<GrayPicture> {
    auto fail = [&](const std::string& why) {
      error = "scan " + scan.folder + ": frame " + std::to_string(i) + ": " + name + " " + why;
      return std::nullopt;
    };
    std::optional<std::string> bytes = ReadFile(fs::path(scan.folder) / name);
    if (!bytes) return fail("cannot be read");
    std::string why;
    std::optional<GrayPicture> picture = DecodeGrayPNG(*bytes, &why);
    if (!picture) return fail("is no gray PNG (" + why + ")");
    if (picture->bitDepth != bits) return fail("is not of " + std::to_string(bits) + " bits");
    if (picture->width != e.width || picture->height != e.height) return fail("is not of the frame's size");
    return picture;
  };
  std::optional<GrayPicture> gray = load(e.gray, 8);
  if (!gray) return std::nullopt;
  frame.gray.width = e.width;
  frame.gray.height = e.height;
  // Samples arrive in 16-bit elements at either depth; the check for 8 bits comes first, so
  // copying them to gray pixels keeps their values.
  frame.gray.pixels.assign(gray->samples.begin(), gray->samples.end());
  if (withDepth) {
    if (e.depth.empty()) {
      error = "scan " + scan.folder + ": frame " + std::to_string(i) + " has no depth";
      return std::nullopt;
    }
    std::optional<GrayPicture> depth = load(e.depth, 16);
    if (!depth) return std::nullopt;
    frame.depth = std::move(depth->samples);
  }
  return frame;
}

}  // namespace pel::vps_server
