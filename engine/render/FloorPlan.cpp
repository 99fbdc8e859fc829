/*
 * Turns a floor's model and a `FloorPlan` into one labelled picture. `DrawFloorPlan` gathers
 * model, marks, paths and cameras into one `Extent`, and that same box goes both to the renderer's
 * top-down view and to `PlanScale`, which is what makes the drawn items land on the model.
 * Everything after the render is painted over that picture in order, so later steps cover earlier
 * ones. One `Labels` object sees the title and the labels, because it can only avoid boxes it
 * placed itself.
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

// Starts inside out, so the first `Add` sets both corners. Each `Add` moves all three axes
// together, which is why `empty` needs to look at x only.
struct Extent {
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
  Vec2 operator()(Vec3 p) const {
    // World z grows northwards but picture rows grow downwards, so z is measured from `hi`: with z
    // from 0 to 20 on 200 pixels, z = 20 gives row 0 and z = 5 gives row 150. The x and z extents
    // must not be zero.
    return {(p.x - lo.x) / (hi.x - lo.x) * size.x, (hi.z - p.z) / (hi.z - lo.z) * size.y};
  }
};

/// Writes labels on dark boxes beside their marks: to the right, the left, above or below,
/// whichever first covers no label already written; failing all, further down or up on the right.
class Labels {
 public:
  explicit Labels(PicturePainter& painter) : painter_(painter) {}
  /// `gap`: the mark's half size, kept clear around `at`.
  void Write(const std::string& text, Vec2 at, float gap) {
    if (text.empty()) return;
    const float width = painter_.TextWidth(text, kLabelSize) + 4;
    const float height = kLabelSize * 1.4f;
    const Rect sides[] = {{at.x + gap, at.y - height / 2, width, height},
                          {at.x - gap - width, at.y - height / 2, width, height},
                          {at.x - width / 2, at.y - gap - height, width, height},
                          {at.x - width / 2, at.y + gap, width, height}};
    // The right side is also the starting point of the fallback below when none of the four sides
    // is free.
    Rect box = sides[0];
    bool free = false;
    for (const Rect& side : sides) {
      if ((free = !Overlaps(side))) {
        box = side;
        break;
      }
    }
    for (int attempt = 1; attempt < 8 && !free; ++attempt) {
      // Steps alternate down and up by whole box heights: +1, -1, +2, -2, +3, -3, +4. If the
      // seventh place is taken too, the label is still written there, over the other one.
      box.y = sides[0].y + (attempt % 2 ? 1.0f : -1.0f) * static_cast<float>((attempt + 1) / 2) * height;
      free = !Overlaps(box);
    }
    Put(text, box);
  }
  /// A label at a place of its own (the title).
  void Put(const std::string& text, Rect box) {
    // Recorded without an overlap test, so a box put here directly, such as the title's, only
    // keeps later labels away.
    placed_.push_back(box);
    painter_.FillRect(box, kLabelBack);
    painter_.Text(text, {box.x + 2, box.y + 1}, kLabelSize, kLabelInk);
  }
  float Width(const std::string& text) const { return painter_.TextWidth(text, kLabelSize) + 4; }

 private:
  bool Overlaps(const Rect& r) const {
    for (const Rect& p : placed_) {
      // The comparisons are strict: boxes that merely share an edge do not overlap.
      if (r.x < p.x + p.width && p.x < r.x + r.width && r.y < p.y + p.height && p.y < r.y + r.height) return true;
    }
    return false;
  }
  PicturePainter& painter_;
  std::vector<Rect> placed_;
};

constexpr float kMarkRadius = 5;
constexpr float kCameraReach = 14;

/// A camera mark at `at` looking along `direction` (in pixels, y down).
void DrawCamera(PicturePainter& painter, Vec2 at, Vec2 direction, Vec4 colour) {
  // `direction` must have length 1, since the tip's reach and the base's half width of 6 pixels
  // are multiples of it.
  Vec2 side(-direction.y, direction.x);
  painter.Triangle(at + direction * kCameraReach, at + side * 6.0f, at - side * 6.0f, colour);
  painter.Disc(at, 4, colour);
}

void DrawCamera(PicturePainter& painter, const PlanScale& scale, const PlanCamera& camera) {
  Vec3 forward = camera.pose.rotation * vec3::forward;
  Vec2 at = scale(camera.pose.position);
  // Projecting a second point and subtracting gives the direction in pixels, with the flip of z
  // already applied. Height is dropped, so a tilted camera shows its compass direction only.
  Vec2 ahead = scale(camera.pose.position + Vec3(forward.x, 0, forward.z)) - at;
  // A camera looking straight up or down has no direction on the plan and could not be normalised;
  // it is drawn pointing north.
  DrawCamera(painter, at, glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : Vec2(0, -1), camera.colour);
}

/// The legend in a light box at the top right: a sample and its meaning a line.
void DrawLegend(PicturePainter& painter, const std::vector<PlanLegendEntry>& legend, float pictureWidth) {
  if (legend.empty()) return;
  constexpr float kLine = kLabelSize * 1.5f;
  constexpr float kSample = 26;
  float widest = 0;
  for (const PlanLegendEntry& entry : legend) widest = std::max(widest, painter.TextWidth(entry.meaning, kLabelSize));
  // The box hugs the right edge with 6 pixels to spare: in a picture 400 wide with a widest text
  // of 100, it starts at 254, is 140 wide and ends at 394.
  const Rect box{pictureWidth - widest - kSample - 20, 6, widest + kSample + 14, kLine * static_cast<float>(legend.size()) + 8};
  painter.FillRect(box, {1, 1, 1, 0.85f});
  for (size_t i = 0; i < legend.size(); ++i) {
    const PlanLegendEntry& entry = legend[i];
    const Vec2 middle(box.x + 4 + kSample / 2, box.y + 4 + kLine * (static_cast<float>(i) + 0.5f));
    if (entry.sample == PlanLegendEntry::Sample::Mark) painter.Disc(middle, kMarkRadius, entry.colour);
    if (entry.sample == PlanLegendEntry::Sample::Path) painter.Line(middle - Vec2(10, 0), middle + Vec2(10, 0), 4, entry.colour);
    if (entry.sample == PlanLegendEntry::Sample::Camera) DrawCamera(painter, middle - Vec2(6, 0), Vec2(1, 0), entry.colour);
    painter.Text(entry.meaning, {box.x + 6 + kSample, middle.y - kLabelSize * 0.6f}, kLabelSize, {0.1f, 0.1f, 0.1f, 1});
  }
}

}  // namespace

Bounds RendererBounds(const GameObject& root) {
  Extent extent;
  for (const MeshRenderer* renderer : root.GetComponentsInChildren<MeshRenderer>()) {
    auto* filter = renderer->GetComponent<MeshFilter>();
    // Disabled renderers and those without a mesh or vertices must not stretch the box.
    if (!renderer->isActiveAndEnabled() || !filter || !filter->mesh || filter->mesh->vertices.empty()) continue;
    const Mat4& toWorld = renderer->transform().localToWorldMatrix();
    Vec3 lo = filter->mesh->bounds.min(), hi = filter->mesh->bounds.max();
    for (int corner = 0; corner < 8; ++corner) {
      // The bits of `corner` choose low or high per axis: 5 (binary 101) is high x, low y, high z.
      // All eight corners are transformed because under a rotation any of them may become the
      // outermost.
      Vec3 p(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
      extent.Add(Vec3(toWorld * Vec4(p, 1)));
    }
  }
  return extent.bounds();
}

std::shared_ptr<Texture> DrawFloorPlan(Renderer& renderer, const GameObject& floor, const FloorPlan& plan) {
  Extent extent;
  Bounds model = RendererBounds(floor);
  // A size of zero stands for a floor without meshes; adding its box would pull the world origin
  // into the plan.
  if (model.size != Vec3(0, 0, 0)) {
    extent.Add(model.min());
    extent.Add(model.max());
  }
  for (const PlanMark& m : plan.marks) extent.Add(m.position);
  for (const PlanPath& p : plan.paths) {
    for (Vec3 point : p.points) extent.Add(point);
  }
  for (const PlanCamera& c : plan.cameras) extent.Add(c.pose.position);
  // An empty plan still gets a picture, around the origin: with the default margin, 5 by 5 metres.
  if (extent.empty()) extent.Add(Vec3(0, 0, 0));
  // The extra half metre applies even with a zero or negative margin, so x and z each span at
  // least a metre and `PlanScale` never divides by zero.
  float margin = std::max(plan.marginMetres, 0.0f) + 0.5f;
  extent.lo -= Vec3(margin, 0, margin);
  extent.hi += Vec3(margin, 0, margin);
  // Height gets no margin, so a plan whose points all lie at one level is given a little here.
  extent.hi.y = std::max(extent.hi.y, extent.lo.y + 0.1f);

  ViewOptions options;
  options.only = &floor;
  options.clearColor = plan.background;
  auto picture = renderer.RenderTopDown(extent.bounds(), plan.pixelsPerMetre, options);
  if (!picture || picture->empty()) return picture;
  FontFaces font(renderer.settings().fontPath);
  PicturePainter painter(*picture, &font);
  const float fade = std::clamp(plan.floorFade, 0.0f, 1.0f);
  // Painting the background over the whole picture does the fading, so it has to come before the
  // paths and marks, which keep their full colours.
  if (fade > 0) painter.Fill(Vec4(Vec3(plan.background), fade));
  PlanScale scale{extent.lo, extent.hi, Vec2(picture->width, picture->height)};
  for (const PlanPath& path : plan.paths) {
    std::vector<Vec2> points;
    for (Vec3 p : path.points) points.push_back(scale(p));
    painter.Polyline(points, path.width, path.colour);
  }
  for (const PlanMark& mark : plan.marks) painter.Disc(scale(mark.position), kMarkRadius, mark.colour);
  for (const PlanCamera& camera : plan.cameras) DrawCamera(painter, scale, camera);
  Labels labels(painter);
  if (!plan.title.empty()) labels.Put(plan.title, {6, 5, labels.Width(plan.title), kLabelSize * 1.4f});
  // The gap covers the arrow's full reach, because it may point towards whichever side the label
  // takes.
  for (const PlanCamera& camera : plan.cameras) labels.Write(camera.label, scale(camera.pose.position), kCameraReach + 2);
  for (const PlanMark& mark : plan.marks) labels.Write(mark.label, scale(mark.position), kMarkRadius + 3);
  DrawLegend(painter, plan.legend, static_cast<float>(picture->width));
  return picture;
}

}  // namespace pel
