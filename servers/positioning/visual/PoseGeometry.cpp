/*
 * Turns matches between map points and image features into camera poses, and measures how good a
 * pose is. SolvePose finds one by RANSAC, refines it on the matches RANSAC kept and counts the
 * inliers again; PlanarPoses looks for a plane the points share and refines the solutions that
 * plane allows. Both go through Refine, and the measures take a pose in the same map-to-camera
 * convention. Nothing is kept between calls; object[i] and image[i] belong together throughout.
 */
#include "servers/positioning/visual/PoseGeometry.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>

namespace pel::vps_server {
namespace {

/// Points within this of a plane lie on it.
constexpr float kPlaneMetres = 0.05f;

/// The points of `m` that lie on one plane, found through triples of them; empty unless nine in
/// ten do.
std::vector<int> OnOnePlane(const Matches& m) {
  const size_t n = m.object.size();
  std::vector<int> onPlane;
  if (n < 6) return onPlane;
  uint32_t state = 12345;
  auto next = [&state, n] {
    // A fixed start and wrapping 32-bit arithmetic draw the same triples for the same matches; the
    // shift drops the low bits, which repeat soonest in such a generator.
    state = state * 1664525u + 1013904223u;
    return static_cast<size_t>(state >> 8) % n;
  };
  // With nine in ten points on the plane, a triple lies wholly on it about 0.73 of the time, so
  // forty tries all but surely hit one.
  for (int attempt = 0; attempt < 40; ++attempt) {
    const cv::Point3f a = m.object[next()], b = m.object[next()], c = m.object[next()];
    cv::Point3f normal = (b - a).cross(c - a);
    const float length = static_cast<float>(cv::norm(normal));
    // A point drawn twice, or three points in a line, give a cross product near zero and no normal
    // to scale.
    if (length < 1e-6f) continue;
    normal *= 1.0f / length;
    std::vector<int> near;
    for (size_t i = 0; i < n; ++i) {
      if (std::abs((m.object[i] - a).dot(normal)) < kPlaneMetres) near.push_back(static_cast<int>(i));
    }
    if (near.size() > onPlane.size()) onPlane = std::move(near);
  }
  if (static_cast<double>(onPlane.size()) < 0.9 * static_cast<double>(n)) onPlane.clear();
  return onPlane;
}

/// The matches with their points moved onto the plane that fits them best: the two-pose solver
/// wants exact coplanarity, and depth leaves the points a millimetre or so off it.
Matches Flattened(Matches m) {
  cv::Mat rows(static_cast<int>(m.object.size()), 3, CV_64F);
  for (int i = 0; i < rows.rows; ++i) {
    const cv::Point3f& p = m.object[static_cast<size_t>(i)];
    rows.at<double>(i, 0) = p.x, rows.at<double>(i, 1) = p.y, rows.at<double>(i, 2) = p.z;
  }
  // Components come sorted by falling variance, so the third is the direction the points vary
  // least along: the plane's normal. OnOnePlane hands on at least six points, enough for three
  // components.
  const cv::PCA pca(rows, cv::noArray(), cv::PCA::DATA_AS_ROW);
  const cv::Vec3d mean(pca.mean.at<double>(0), pca.mean.at<double>(1), pca.mean.at<double>(2));
  const cv::Vec3d normal(pca.eigenvectors.at<double>(2, 0), pca.eigenvectors.at<double>(2, 1), pca.eigenvectors.at<double>(2, 2));
  for (cv::Point3f& p : m.object) {
    const cv::Vec3d v(p.x, p.y, p.z), flat = v - normal * (v - mean).dot(normal);
    p = cv::Point3f(static_cast<float>(flat[0]), static_cast<float>(flat[1]), static_cast<float>(flat[2]));
  }
  return m;
}

}  // namespace

cv::Matx33d SolvedPose::Rotation() const {
  cv::Matx33d r;
  cv::Rodrigues(rvec, r);
  return r;
}

// The camera's centre is where R X + t = 0, so X = -R^T t: with no rotation and tvec (0, 0, 2) the
// camera stands at (0, 0, -2).
cv::Vec3d SolvedPose::Position() const { return -(Rotation().t() * tvec); }

std::array<double, 12> SolvedPose::CameraToMap() const {
  const cv::Matx33d toMap = Rotation().t();
  const cv::Vec3d at = Position();
  std::array<double, 12> values{};
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) values[static_cast<size_t>(column * 3 + row)] = toMap(row, column);
  }
  for (int i = 0; i < 3; ++i) values[static_cast<size_t>(9 + i)] = at[i];
  return values;
}

std::vector<int> Inliers(const Matches& m, const cv::Matx33d& k, const SolvedPose& pose, double pixels) {
  const cv::Matx33d r = pose.Rotation();
  std::vector<int> out;
  for (size_t i = 0; i < m.object.size(); ++i) {
    const cv::Vec3d p = r * cv::Vec3d(m.object[i].x, m.object[i].y, m.object[i].z) + pose.tvec;
    // A wrong pose can reproject points that lie behind the camera.
    if (p[2] <= 0.05) continue;
    const double du = k(0, 0) * p[0] / p[2] + k(0, 2) - m.image[i].x, dv = k(1, 1) * p[1] / p[2] + k(1, 2) - m.image[i].y;
    if (du * du + dv * dv <= pixels * pixels) out.push_back(static_cast<int>(i));
  }
  return out;
}

void Refine(const Matches& m, const cv::Matx33d& k, SolvedPose& pose) {
  // Refines in place from the pose given; with fewer than six matches the pose stays as it was.
  if (m.object.size() >= 6) cv::solvePnPRefineLM(m.object, m.image, k, cv::noArray(), pose.rvec, pose.tvec);
}

Estimate SolvePose(const Matches& m, const cv::Matx33d& k, const QuerySettings& s) {
  Estimate e;
  // Half of minInliers but at least six: 30 asks for 15, 8 asks for 6. The bound holds for the
  // matches going in and for RANSAC's inliers.
  const int enough = std::max(s.minInliers / 2, 6);
  if (static_cast<int>(m.object.size()) < enough) return e;
  std::vector<int> inliers;
  try {
    e.solved = cv::solvePnPRansac(m.object, m.image, k, cv::noArray(), e.pose.rvec, e.pose.tvec, false, s.ransacIterations,
                                  static_cast<float>(s.reprojectionPixels), 0.999, inliers, cv::SOLVEPNP_AP3P) &&
               static_cast<int>(inliers.size()) >= enough;
    if (e.solved) {
      Refine(Pick(m, inliers), k, e.pose);
      // Counted over all matches, since refinement can win some that RANSAC left out or lose some
      // it kept.
      e.inliers = static_cast<int>(Inliers(m, k, e.pose, s.reprojectionPixels).size());
    }
  } catch (const cv::Exception&) {
    // Refine can throw after `solved` was set, so it is taken back here.
    e.solved = false;
  }
  return e;
}

double Rms(const Matches& m, const cv::Matx33d& k, const SolvedPose& pose) {
  // Avoids 0 / 0; a caller must not read this 0 as a perfect fit.
  if (m.object.empty()) return 0;
  std::vector<cv::Point2f> projected;
  cv::projectPoints(m.object, pose.rvec, pose.tvec, k, cv::noArray(), projected);
  double sum = 0;
  for (size_t i = 0; i < projected.size(); ++i) {
    const cv::Point2f d = projected[i] - m.image[i];
    sum += d.dot(d);
  }
  return std::sqrt(sum / static_cast<double>(projected.size()));
}

std::pair<double, double> Spread(const Matches& m, const cv::Matx33d& k, const SolvedPose& pose, double sigma) {
  constexpr double kUnknown = 1e9;
  if (m.object.size() < 6) return {kUnknown, kUnknown};
  // The covariance (J^T J)^-1 sigma^2 over (rotation vector, camera position), J by differences.
  const cv::Vec3d r0 = pose.rvec, c0 = pose.Position();
  auto project = [&](const cv::Vec3d& r, const cv::Vec3d& c) {
    cv::Matx33d rotation;
    cv::Rodrigues(r, rotation);
    // The inverse of Position(). Varying the camera's centre instead of tvec makes the last three
    // columns of J speak of the position itself.
    const cv::Vec3d t = -(rotation * c);
    std::vector<cv::Point2f> out;
    cv::projectPoints(m.object, r, t, k, cv::noArray(), out);
    return out;
  };
  const std::vector<cv::Point2f> base = project(r0, c0);
  cv::Mat j(static_cast<int>(2 * base.size()), 6, CV_64F);
  for (int p = 0; p < 6; ++p) {
    // Radians for the rotation vector, metres for the position. The projections are floats, so
    // much smaller steps would drown in their rounding.
    const double step = p < 3 ? 1e-4 : 1e-3;
    cv::Vec3d r = r0, c = c0;
    if (p < 3) r[p] += step;
    else c[p - 3] += step;
    const std::vector<cv::Point2f> moved = project(r, c);
    for (size_t i = 0; i < base.size(); ++i) {
      j.at<double>(static_cast<int>(2 * i), p) = (moved[i].x - base[i].x) / step;
      j.at<double>(static_cast<int>(2 * i + 1), p) = (moved[i].y - base[i].y) / step;
    }
  }
  cv::Mat covariance;
  // With DECOMP_SVD the result is the ratio of the smallest singular value to the largest; 0 means
  // some motion of the camera leaves the reprojections unchanged.
  if (cv::invert(j.t() * j, covariance, cv::DECOMP_SVD) == 0) return {kUnknown, kUnknown};
  covariance *= sigma * sigma;
  cv::Mat values;
  // The lower right block is the position's. Eigenvalues come largest first, so value 0 is the
  // variance along the worst direction; rounding can push it just below zero, hence the max.
  cv::eigen(covariance(cv::Rect(3, 3, 3, 3)).clone(), values);
  const double position = std::sqrt(std::max(values.at<double>(0), 0.0));
  cv::eigen(covariance(cv::Rect(0, 0, 3, 3)).clone(), values);
  const double rotation = std::sqrt(std::max(values.at<double>(0), 0.0)) * 180 / CV_PI;
  return {position, rotation};
}

std::vector<Fit> PlanarPoses(const Matches& m, const cv::Matx33d& k) {
  const std::vector<int> onPlane = OnOnePlane(m);
  if (onPlane.empty()) return {};
  const Matches planar = Pick(m, onPlane);
  std::vector<cv::Mat> rvecs, tvecs;
  try {
    const Matches flat = Flattened(planar);
    cv::solvePnPGeneric(flat.object, flat.image, k, cv::noArray(), rvecs, tvecs, false, cv::SOLVEPNP_IPPE);
  } catch (const cv::Exception&) {
    return {};
  }
  std::vector<Fit> fits;
  for (size_t i = 0; i < rvecs.size() && i < tvecs.size(); ++i) {
    cv::Mat_<double> r(rvecs[i]), t(tvecs[i]);
    Fit fit{{cv::Vec3d(r(0), r(1), r(2)), cv::Vec3d(t(0), t(1), t(2))}, 0};
    // Refined and scored on all of `m` with its unflattened points: the few off the plane help to
    // tell the two poses apart.
    Refine(m, k, fit.pose);
    fit.rms = Rms(m, k, fit.pose);
    fits.push_back(fit);
  }
  std::sort(fits.begin(), fits.end(), [](const Fit& a, const Fit& b) { return a.rms < b.rms; });
  return fits;
}

}  // namespace pel::vps_server
