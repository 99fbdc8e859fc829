/*
 * Builds ribbon geometry in steps that a caller chains: clean the corners, pad a two-point route,
 * sample a spline, even out the spacing, then emit vertices and triangles. The curve steps pass
 * plain point lists, while the ribbon steps share one mesh and must run as clear, add per point,
 * close.
 */
#include "navigation/PathCurve.h"

#include <algorithm>
#include <cmath>

namespace pel {
namespace {

// The knot gap is distance to the power of tension: points 4 m apart at 0.5 give a gap of 2.
float GetT(float t, Vec3 a, Vec3 b, float tension) { return std::pow(glm::length(b - a), tension) + t; }

void CatmullRomCurveSegmentPoints(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, int segmentDivisions, float tension,
                                  std::vector<Vec3>& out) {
  const float t0 = 1;
  const float t1 = GetT(t0, p0, p1, tension);
  const float t2 = GetT(t1, p1, p2, tension);
  const float t3 = GetT(t2, p2, p3, tension);
  // Equal p1 and p2 would make divisors below zero; the negated test also turns away NaN.
  if (segmentDivisions < 1 || !(t2 > t1)) return;
  const float step = (t2 - t1) / static_cast<float>(segmentDivisions);
  // t2 is left out because the next segment starts on that point. Corners 1 m apart with a 0.25 m
  // step give 4 samples, at t1, t1 + 0.25, t1 + 0.5 and t1 + 0.75.
  for (float t = t1; t < t2; t += step) {
    const Vec3 a1 = ((t1 - t) / (t1 - t0)) * p0 + ((t - t0) / (t1 - t0)) * p1;
    const Vec3 a2 = ((t2 - t) / (t2 - t1)) * p1 + ((t - t1) / (t2 - t1)) * p2;
    const Vec3 a3 = ((t3 - t) / (t3 - t2)) * p2 + ((t - t2) / (t3 - t2)) * p3;
    const Vec3 b1 = ((t2 - t) / (t2 - t0)) * a1 + ((t - t0) / (t2 - t0)) * a2;
    const Vec3 b2 = ((t3 - t) / (t3 - t1)) * a2 + ((t - t1) / (t3 - t1)) * a3;
    out.push_back(((t2 - t) / (t2 - t1)) * b1 + ((t - t1) / (t2 - t1)) * b2);
  }
}

}  // namespace

void DropRepeatedPoints(std::span<const Vec3> points, std::vector<Vec3>& out) {
  out.clear();
  for (const Vec3& p : points) {
    if (out.empty() || p != out.back()) out.push_back(p);
  }
}

void AddControlPoints(std::vector<Vec3>& points) {
  if (points.size() != 2) return;
  const Vec3 p0 = points[0];
  const Vec3 inner = glm::mix(p0, points[1], 0.333f);
  points.insert(points.begin() + 1, inner);
  // Inserted at the same index, this point lands before inner, keeping the order from p0. A route
  // from 0 to 3 becomes 0, 0.665, 0.999, 3.
  points.insert(points.begin() + 1, glm::mix(p0, inner, 0.666f));
}

void CatmullRomCurvePoints(std::span<const Vec3> points, float stepSize, float tension, std::vector<Vec3>& out) {
  out.clear();
  const size_t n = points.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    const Vec3 p1 = points[i];
    const Vec3 p2 = points[i + 1];
    // Corners at 0 and 1 get phantoms at -1 and 2.
    const Vec3 p0 = i == 0 ? p1 + (p1 - p2) : points[i - 1];
    const Vec3 p3 = i + 2 == n ? p2 + (p2 - p1) : points[i + 2];
    const int divisions = static_cast<int>(std::ceil(glm::length(p2 - p1) / stepSize));
    CatmullRomCurveSegmentPoints(p0, p1, p2, p3, divisions, tension, out);
  }
}

float ResampleCurve(std::span<const Vec3> points, float stepSize, std::vector<float>& lengths, std::vector<Vec3>& out) {
  out.clear();
  lengths.clear();
  if (points.empty()) return 0;
  lengths.push_back(0);
  for (size_t i = 1; i < points.size(); ++i) lengths.push_back(lengths.back() + glm::length(points[i] - points[i - 1]));
  const float total = lengths.back();
  if (!(total > 0)) return 0;
  for (float& c : lengths) c /= total;
  const int count = static_cast<int>(std::ceil(total / stepSize));
  const size_t last = points.size() - 1;
  // f only grows, so j never moves back and one pass serves all samples.
  size_t j = 1;
  for (int k = 0; k < count; ++k) {
    // One sample is the first point alone (there is no spacing to divide).
    const float f = count > 1 ? static_cast<float>(k) / static_cast<float>(count - 1) : 0;
    while (j < last && !(lengths[j] > f)) ++j;
    // For points at 0, 1 and 3 m with a 1 m step, f = 0.5 falls between fractions 1/3 and 1; u is
    // 0.25, giving 1.5 m.
    const size_t hi = f == 0 ? 0 : std::min(j, last);
    const size_t lo = hi == 0 ? 0 : hi - 1;
    const float d = lengths[hi] - lengths[lo];
    const float u = d > 0 ? (f - lengths[lo]) / d : 0;
    out.push_back(glm::mix(points[lo], points[hi], u));
  }
  return total;
}

void ClearRibbon(Mesh& mesh) {
  mesh.vertices.clear();
  mesh.uv.clear();
  mesh.indices.clear();
  mesh.RecalculateBounds();
}

void AddRibbonSection(Mesh& mesh, Vec3 point, Quat frame, float width, float u) {
  const Vec3 half(0.5f * width, 0, 0);
  mesh.vertices.push_back(point + frame * -half);
  mesh.vertices.push_back(point + frame * half);
  mesh.uv.emplace_back(u, 0);
  mesh.uv.emplace_back(u, 1);
}

void CloseRibbon(Mesh& mesh) {
  const auto sections = static_cast<uint32_t>(mesh.vertices.size() / 2);
  for (uint32_t s = 0; s + 1 < sections; ++s) {
    // Sections 0 and 1 give triangles 2, 0, 1 and 1, 3, 2, sharing the edge 1-2; this relies on
    // each section having added exactly two vertices.
    for (uint32_t index : {2 * s + 2, 2 * s, 2 * s + 1, 2 * s + 1, 2 * s + 3, 2 * s + 2}) mesh.indices.push_back(index);
  }
  mesh.RecalculateBounds();
}

}  // namespace pel
