/*
 * Blends neighbouring points at t until a single one is left. The overloads with fixed points nest
 * these blends, the span overload loops over them, and the list functions sample the result.
 */
#include "navigation/BezierUtils.h"

namespace pel {
namespace {

Vec3 Lerped(Vec3 a, Vec3 b, float t) { return (1 - t) * a + t * b; }

}  // namespace

Vec3 BezierUtils::BezierPoint(Vec3 p0, Vec3 p1, float t) { return Lerped(p0, p1, t); }

Vec3 BezierUtils::BezierPoint(Vec3 p0, Vec3 p1, Vec3 p2, float t) {
  return Lerped(Lerped(p0, p1, t), Lerped(p1, p2, t), t);
}

Vec3 BezierUtils::BezierPoint(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  return BezierPoint(Lerped(p0, p1, t), Lerped(p1, p2, t), Lerped(p2, p3, t), t);
}

Vec3 BezierUtils::BezierPoint(float t, std::span<const Vec3> points) {
  if (points.empty()) return Vec3(0);
  std::vector<Vec3> level(points.begin(), points.end());
  while (level.size() > 1) {
    // Going upwards lets one list do, because level[i + 1] is still unblended when it is read. For
    // x = 0, 10, 20 and t = 0.5 the levels are 5, 15 and then 10.
    for (size_t i = 0; i + 1 < level.size(); ++i) level[i] = Lerped(level[i], level[i + 1], t);
    level.pop_back();
  }
  return level.front();
}

std::vector<Vec3> BezierUtils::GetBeizerPointList(Vec3 startPoint, Vec3 controlPoint, Vec3 endPoint, int segmentNum) {
  std::vector<Vec3> out;
  // A segmentNum of 4 gives t = 0.25, 0.5, 0.75 and 1; zero or less gives an empty list.
  for (int i = 1; i <= segmentNum; ++i) {
    out.push_back(BezierPoint(startPoint, controlPoint, endPoint, static_cast<float>(i) / static_cast<float>(segmentNum)));
  }
  return out;
}

std::vector<Vec3> BezierUtils::GetBeizerPointList(int segmentNum, std::span<const Vec3> points) {
  std::vector<Vec3> out;
  for (int i = 1; i <= segmentNum; ++i) out.push_back(BezierPoint(static_cast<float>(i) / static_cast<float>(segmentNum), points));
  return out;
}

}  // namespace pel
