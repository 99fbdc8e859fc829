/*
 * Widens a polyline into triangles: points go to world space, distances along them drive width,
 * colour and texture, and each point gets a left and a right edge that neighbouring segments
 * share.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/GameObject.h"

namespace pel {
namespace {

Vec3 SafeNormalize(Vec3 v, Vec3 fallback) {
  float length = glm::length(v);
  return length > 1e-6f ? v / length : fallback;
}

}  // namespace

size_t LineRenderer::BuildRibbon(Vec3 viewer, std::vector<DynamicVertex>& out) const {
  out.clear();
  std::vector<Vec3> points;
  const Mat4& toWorld = transform().localToWorldMatrix();
  for (const Vec3& p : positions) points.push_back(useWorldSpace ? p : Vec3(toWorld * Vec4(p, 1)));
  // The repeated first point adds the closing segment; two points would only retrace their line.
  if (loop && points.size() > 2) points.push_back(points.front());
  if (points.size() < 2) return 0;
  std::vector<float> along(points.size(), 0);
  for (size_t i = 1; i < points.size(); ++i) along[i] = along[i - 1] + glm::distance(points[i - 1], points[i]);
  // Coincident points have no length; dividing by 1 keeps t at 0.
  const float total = along.back() > 1e-6f ? along.back() : 1;
  const Vec3 planeNormal = SafeNormalize(Vec3(toWorld * Vec4(vec3::forward, 0)), vec3::forward);

  // Left and right edge of the ribbon at each point.
  std::vector<DynamicVertex> left(points.size()), right(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    // Inner points use the direction between both neighbours, which smooths corners; end points
    // use their one segment.
    Vec3 tangent = SafeNormalize(points[std::min(i + 1, points.size() - 1)] - points[i > 0 ? i - 1 : 0], vec3::right);
    Vec3 normal = alignment == LineAlignment::View ? SafeNormalize(viewer - points[i], planeNormal) : planeNormal;
    Vec3 side = SafeNormalize(glm::cross(normal, tangent), vec3::up);
    // For points at 0, 1 and 4 metres, the middle one has t = 0.25, so widths 0.1 to 0.3 give 0.15
    // there.
    float t = along[i] / total;
    float halfWidth = 0.5f * Lerp(startWidth, endWidth, t);
    float u = textureMode == LineTextureMode::Stretch ? t : along[i];
    Vec4 color = glm::mix(startColor, endColor, t);
    left[i] = {points[i] + side * halfWidth, Vec2(u, 1), color};
    right[i] = {points[i] - side * halfWidth, Vec2(u, 0), color};
  }
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    // Two triangles per segment: 3 points give 12 vertices, or 18 when looped.
    for (const DynamicVertex& v : {left[i], right[i], right[i + 1], left[i], right[i + 1], left[i + 1]}) out.push_back(v);
  }
  return out.size();
}

}  // namespace pel
