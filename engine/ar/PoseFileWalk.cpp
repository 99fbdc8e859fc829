#include "engine/ar/PoseFileWalk.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace pel {

std::optional<PoseFileWalk> PoseFileWalk::Load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  PoseFileWalk walk;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::istringstream fields(line);
    double v[14];
    int count = 0;
    while (count < 14 && fields >> v[count]) ++count;
    std::string rest;
    if (count != 14 || (fields >> rest)) {
      error = path + " line " + std::to_string(number) + ": needs 14 numbers";
      return std::nullopt;
    }
    if (!std::all_of(v, v + 14, [](double x) { return std::isfinite(static_cast<float>(x)); })) {
      error = path + " line " + std::to_string(number) + ": holds a number beyond single precision";
      return std::nullopt;
    }
    const double seconds = v[1] / 1000.0;
    if (!walk.times_.empty() && seconds <= walk.times_.back()) {
      error = path + " line " + std::to_string(number) + ": the time does not increase";
      return std::nullopt;
    }
    Mat3 rotation;
    for (int row = 0; row < 3; ++row) {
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

std::optional<PoseFileWalk::Stray> PoseFileWalk::FirstOutside(Vec3 low, Vec3 high) const {
  for (size_t i = 0; i < poses_.size(); ++i) {
    const Vec3 p = poses_[i].position;
    if (glm::any(glm::lessThan(p, low)) || glm::any(glm::greaterThan(p, high))) return Stray{lines_[i], p};
  }
  return std::nullopt;
}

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
