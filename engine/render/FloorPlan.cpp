/*
 * Draws a floor's model from straight above and paints paths, marks, camera arrows and labels over
 * the picture. DrawFloorPlan first grows one world box around the model and everything in the
 * plan; that same box frames the rendering and, through PlanScale, turns world points into pixels,
 * so the two stay aligned. Later painting covers earlier painting, and each label is shifted away
 * from those already written.
 */
#include "engine/render/FloorPlan.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/FontFaces.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PicturePainter.h"
#include "engine/render/Renderer.h"

namespace pel {
namespace {

constexpr int kLabelSize = 14;
const Vec4 kLabelBack{0, 0, 0, 0.6f};
const Vec4 kLabelInk{1, 1, 1, 1};

struct Extent {
  // Starts inside out, so the first Add sets both corners, and lo.x > hi.x means that no point was
  // added yet.
  Vec3 lo{1e30f};
  Vec3 hi{-1e30f};
  bool empty() const { return lo.x > hi.x; }
  void Add(Vec3 p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  Bounds bounds() const { return empty() ? Bounds{} : Bounds{(lo + hi) * 0.5f, hi - lo}; }
};

/// Maps world points onto the plan's pixels (x right, down the picture is south).
struct PlanScale {
  Vec3 lo, hi;
  Vec2 size;
  // Needs hi beyond lo in x and z. With x from 0 to 20 on a picture 200 pixels wide, x 5 lands on
  // 50; the largest z lands on y 0.
  Vec2 operator()(Vec3 p) const {
    return {(p.x - lo.x) / (hi.x - lo.x) * size.x, (hi.z - p.z) / (hi.z - lo.z) * size.y};
  }
};

/// Writes labels on dark boxes, each moved down (then up) past the boxes already written, so
/// labels of content placed close together stay readable.
class Labels {
 public:
  explicit Labels(PicturePainter& painter) : painter_(painter) {}
  void Write(const std::string& text, Vec2 at) {
    if (text.empty()) return;
    Rect box{at.x - 2, at.y - 1, painter_.TextWidth(text, kLabelSize) + 4, kLabelSize * 1.4f};
    // At label size 14 a box is 19.6 pixels high, so the shifts from the wished place are 19.6,
    // -19.6, 39.2, -39.2 and so on up to 78.4. After the seventh the label is written there even
    // if it still overlaps.
    for (int attempt = 1; attempt < 8 && Overlaps(box); ++attempt) {
      box.y = at.y - 1 + (attempt % 2 ? 1.0f : -1.0f) * static_cast<float>((attempt + 1) / 2) * box.height;
    }
    placed_.push_back(box);
    painter_.FillRect(box, kLabelBack);
    painter_.Text(text, {box.x + 2, box.y + 1}, kLabelSize, kLabelInk);
  }

 private:
  bool Overlaps(const Rect& r) const {
    for (const Rect& p : placed_) {
      if (r.x < p.x + p.width && p.x < r.x + r.width && r.y < p.y + p.height && p.y < r.y + r.height) return true;
    }
    return false;
  }
  PicturePainter& painter_;
  std::vector<Rect> placed_;
};

void DrawCamera(PicturePainter& painter, const PlanScale& scale, const PlanCamera& camera) {
  Vec3 forward = camera.pose.rotation * vec3::forward;
  Vec2 at = scale(camera.pose.position);
  Vec2 ahead = scale(camera.pose.position + Vec3(forward.x, 0, forward.z)) - at;
  // A camera looking straight up or down has no direction on the plan; its arrow then points up
  // the picture.
  Vec2 direction = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : Vec2(0, -1);
  Vec2 side(-direction.y, direction.x);
  painter.Triangle(at + direction * 14.0f, at + side * 6.0f, at - side * 6.0f, camera.colour);
  painter.Disc(at, 4, camera.colour);
}

}  // namespace

Bounds RendererBounds(const GameObject& root) {
  Extent extent;
  for (const MeshRenderer* renderer : root.GetComponentsInChildren<MeshRenderer>()) {
    auto* filter = renderer->GetComponent<MeshFilter>();
    if (!renderer->isActiveAndEnabled() || !filter || !filter->mesh || filter->mesh->vertices.empty()) continue;
    const Mat4& toWorld = renderer->transform().localToWorldMatrix();
    Vec3 lo = filter->mesh->bounds.min(), hi = filter->mesh->bounds.max();
    // Bits 0, 1 and 2 of corner choose the low or high x, y and z. All eight corners are
    // transformed because under a rotation the two extreme ones alone would not bound the box.
    for (int corner = 0; corner < 8; ++corner) {
      Vec3 p(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
      extent.Add(Vec3(toWorld * Vec4(p, 1)));
    }
  }
  return extent.bounds();
}

std::shared_ptr<Texture> DrawFloorPlan(Renderer& renderer, const GameObject& floor, const FloorPlan& plan) {
  Extent extent;
  Bounds model = RendererBounds(floor);
  // Compares the whole size, so a flat floor with zero height still counts as a model.
  if (model.size != Vec3(0, 0, 0)) {
    extent.Add(model.min());
    extent.Add(model.max());
  }
  for (const PlanMark& m : plan.marks) extent.Add(m.position);
  for (const PlanPath& p : plan.paths) {
    for (Vec3 point : p.points) extent.Add(point);
  }
  for (const PlanCamera& c : plan.cameras) extent.Add(c.pose.position);
  if (extent.empty()) extent.Add(Vec3(0, 0, 0));
  // The extra half metre on each side keeps the box at least a metre wide and deep even around a
  // single point, so PlanScale does not divide by zero.
  float margin = std::max(plan.marginMetres, 0.0f) + 0.5f;
  extent.lo -= Vec3(margin, 0, margin);
  extent.hi += Vec3(margin, 0, margin);
  extent.hi.y = std::max(extent.hi.y, extent.lo.y + 0.1f);

  ViewOptions options;
  options.only = &floor;
  options.clearColor = plan.background;
  auto picture = renderer.RenderTopDown(extent.bounds(), plan.pixelsPerMetre, options);
  if (!picture || picture->empty()) return picture;
  FontFaces font(renderer.settings().fontPath);
  PicturePainter painter(*picture, &font);
  PlanScale scale{extent.lo, extent.hi, Vec2(picture->width, picture->height)};
  for (const PlanPath& path : plan.paths) {
    std::vector<Vec2> points;
    for (Vec3 p : path.points) points.push_back(scale(p));
    painter.Polyline(points, path.width, path.colour);
  }
  for (const PlanMark& mark : plan.marks) painter.Disc(scale(mark.position), 5, mark.colour);
  for (const PlanCamera& camera : plan.cameras) DrawCamera(painter, scale, camera);
  Labels labels(painter);
  // Written first, so the title keeps its corner and the other labels move around it.
  if (!plan.title.empty()) labels.Write(plan.title, {8, 6});
  for (const PlanMark& mark : plan.marks) labels.Write(mark.label, scale(mark.position) + Vec2(8, -8));
  for (const PlanCamera& camera : plan.cameras) labels.Write(camera.label, scale(camera.pose.position) + Vec2(10, 6));
  return picture;
}

}  // namespace pel
