/*
 * Turns a text file of timed camera poses into a walk that can be sampled at any moment. Load
 * stops at the first faulty line and reports where it is. Times, poses and line numbers lie in
 * parallel vectors, and At relies on what Load enforces: at least one pose and strictly increasing
 * times.
 */
#include "engine/ar/PoseFileWalk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace pel {
namespace {

/// Reads the 14 numbers of a pose line into `v`; on a fault, `wrong` says what and the result is
/// the column (in characters, from 1) where it is.
size_t ReadFields(const std::string& line, double (&v)[14], std::string& wrong) {
  // Skips UTF-8 continuation bytes, so a character of several bytes counts as one column.
  auto columnAt = [&](size_t at) {
    return 1 + static_cast<size_t>(std::count_if(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(at),
                                                 [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  };
  size_t count = 0;
  for (size_t at = line.find_first_not_of(" \t\r"); at != std::string::npos; at = line.find_first_not_of(" \t\r", at)) {
    const size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    const std::string field = line.substr(at, end - at);
    if (count == 14) {
      wrong = "needs 14 numbers, not more";
      return columnAt(at);
    }
    char* stop = nullptr;
    const double value = std::strtod(field.c_str(), &stop);
    // The whole field must be consumed: "1.5x" stops at the x and is refused.
    if (stop != field.c_str() + field.size()) {
      wrong = "\"" + field + "\" is not a number (needs 14 numbers)";
      return columnAt(at);
    }
    // Tested after narrowing, as poses are stored in floats: 1e39 is finite as a double but not as
    // a float.
    if (!std::isfinite(static_cast<float>(value))) {
      wrong = "holds a number beyond single precision";
      return columnAt(at);
    }
    v[count++] = value;
    at = end;
  }
  if (count < 14) wrong = "needs 14 numbers, has " + std::to_string(count);
  // Also reached on success, so callers must test `wrong` and not the column.
  return columnAt(line.find_last_not_of(" \t\r") + 1);
}

}  // namespace

std::optional<PoseFileWalk> PoseFileWalk::Load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  PoseFileWalk walk;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Blank lines are skipped but still counted, so reported numbers match the file.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    double v[14];
    std::string wrong;
    const size_t at = ReadFields(line, v, wrong);
    if (!wrong.empty()) {
      error = path + " line " + std::to_string(number) + ", column " + std::to_string(at) + ": " + wrong;
      return std::nullopt;
    }
    // The second field is in milliseconds: 1500 becomes 1.5. The first must be a number but is not
    // used.
    const double seconds = v[1] / 1000.0;
    if (!walk.times_.empty() && seconds <= walk.times_.back()) {
      error = path + " line " + std::to_string(number) + ": the time does not increase";
      return std::nullopt;
    }
    Mat3 rotation;
    for (int row = 0; row < 3; ++row) {
      // The file lists the matrix row by row while glm indexes the column first: v[3], row 0 and
      // column 1, goes to rotation[1][0].
      for (int column = 0; column < 3; ++column) rotation[column][row] = static_cast<float>(v[2 + row * 3 + column]);
    }
    walk.times_.push_back(seconds);
    walk.poses_.push_back(ARPose{Vec3(v[11], v[12], v[13]), glm::normalize(glm::quat_cast(rotation))});
    walk.lines_.push_back(number);
  }
  if (walk.poses_.empty()) {
    error = path + " holds no pose";
    return std::nullopt;
  }
  return walk;
}

// Limits are inclusive, so a pose exactly on the boundary counts as inside.
std::optional<PoseFileWalk::Stray> PoseFileWalk::FirstOutside(Vec3 low, Vec3 high) const {
  for (size_t i = 0; i < poses_.size(); ++i) {
    const Vec3 p = poses_[i].position;
    if (glm::any(glm::lessThan(p, low)) || glm::any(glm::greaterThan(p, high))) return Stray{lines_[i], p};
  }
  return std::nullopt;
}

// Before the first time and from the last one on, the end poses hold. Between times 1.0 and 2.0,
// asking for 1.25 finds i = 1 and t = 0.25; the divisor cannot be zero because times strictly
// increase.
ARPose PoseFileWalk::At(double seconds) const {
  const auto after = std::upper_bound(times_.begin(), times_.end(), seconds);
  if (after == times_.begin()) return poses_.front();
  if (after == times_.end()) return poses_.back();
  const size_t i = static_cast<size_t>(after - times_.begin());
  const float t = static_cast<float>((seconds - times_[i - 1]) / (times_[i] - times_[i - 1]));
  return ARPose{glm::mix(poses_[i - 1].position, poses_[i].position, t),
                glm::slerp(poses_[i - 1].rotation, poses_[i].rotation, t)};
}

}  // namespace pel
