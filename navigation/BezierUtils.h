#pragma once
// Bézier curves by repeated linear interpolation, and even samplings of them.
#include <span>
#include <vector>

#include "engine/math/Math.h"

namespace pel {

class BezierUtils {
 public:
  static Vec3 BezierPoint(Vec3 p0, Vec3 p1, float t);
  static Vec3 BezierPoint(Vec3 p0, Vec3 p1, Vec3 p2, float t);
  static Vec3 BezierPoint(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t);
  /// The curve of any degree over `points` at `t`; the origin for an empty list.
  static Vec3 BezierPoint(float t, std::span<const Vec3> points);
  /// `segmentNum` points of the quadratic curve at t = i / segmentNum for i = 1 … segmentNum (the
  /// start point is not among them; the last is the end point).
  static std::vector<Vec3> GetBeizerPointList(Vec3 startPoint, Vec3 controlPoint, Vec3 endPoint, int segmentNum);
  /// The same sampling of the curve over `points`.
  static std::vector<Vec3> GetBeizerPointList(int segmentNum, std::span<const Vec3> points);
};

}  // namespace pel
