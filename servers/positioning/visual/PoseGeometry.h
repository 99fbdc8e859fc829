#pragma once
// Camera poses from matches (used by MapQuery): PnP RANSAC, refinement, inliers, how firmly the
// inliers fix a pose, and the second pose a single plane allows. Inside the visual localiser
// only: it speaks OpenCV's types.
#include <array>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "servers/positioning/visual/MapMatching.h"

namespace pel::vps_server {

/// A camera as PnP solves it: map point X lies at rotation(rvec) X + tvec in the camera
/// (x right, y down, z along the view).
struct SolvedPose {
  cv::Vec3d rvec, tvec;
  cv::Matx33d Rotation() const;
  cv::Vec3d Position() const;
  /// Camera to map: the rotation's columns, then the camera's position.
  std::array<double, 12> CameraToMap() const;
};

struct Estimate {
  bool solved = false;
  SolvedPose pose;
  int inliers = 0;
};

/// RANSAC (P3P) over the matches, then the pose refined on its inliers: an unrefined pose of far
/// points can sit a metre off along the view and still keep most of them.
Estimate SolvePose(const Matches& m, const cv::Matx33d& k, const QuerySettings& s);
/// The matches in front of the camera that reproject within `pixels`.
std::vector<int> Inliers(const Matches& m, const cv::Matx33d& k, const SolvedPose& pose, double pixels);
/// Least squares on the reprojection of `m` (Levenberg-Marquardt), from `pose`.
void Refine(const Matches& m, const cv::Matx33d& k, SolvedPose& pose);
/// Root mean square reprojection error, in pixels.
double Rms(const Matches& m, const cv::Matx33d& k, const SolvedPose& pose);
/// How firmly the matches fix the pose: standard deviations of its position (metres) and turn
/// (degrees) along their worst directions, for reprojections off by `sigma` pixels.
std::pair<double, double> Spread(const Matches& m, const cv::Matx33d& k, const SolvedPose& pose, double sigma);

struct Fit {
  SolvedPose pose;
  double rms = 0;
};
/// Matches on one plane (a wall seen alone) fit two poses, and refinement keeps whichever it
/// started near: both, refined, with their error over all of `m`, the better first; none when
/// fewer than nine in ten of the points lie on one plane.
std::vector<Fit> PlanarPoses(const Matches& m, const cv::Matx33d& k);

}  // namespace pel::vps_server
