/*
 * Turns a run into a floor plan. AfterFrame gathers the walked path and the planned route while
 * the run goes on; Plan joins them with the items and cameras as they stand when it is called, and
 * Draw renders that plan over the loaded floor. The two paths are the state kept here, while marks
 * and cameras are read afresh from the module.
 */
#include "apps/desktop/RunMap.h"

#include <algorithm>

#include "apps/desktop/SimulatedUser.h"
#include "core/GameMgr.h"
#include "core/GlobalDataTools.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Camera.h"
#include "props/ModleMapMgr.h"

namespace pel::desktop {
namespace {

/// A new point of the walked path once the user has moved this far (m).
constexpr float kPathStep = 0.25f;

// The colours are keys as well: AddLegend tells the kinds of marks and paths apart by comparing
// them, so the three mark colours must differ from each other, and the walked colour from the
// route's.
const Vec4 kDestinationColour{0.2f, 0.35f, 0.9f, 1};
const Vec4 kAdvertColour{0.65f, 0.2f, 0.75f, 1};
const Vec4 kPropColour{1, 0.55f, 0, 1};
const Vec4 kWalkedColour{0.1f, 0.5f, 1, 1};
const Vec4 kRouteColour{0.1f, 0.75f, 0.2f, 1};
const Vec4 kTrueColour{0.15f, 0.7f, 0.15f, 1};
const Vec4 kLocatedColour{0.9f, 0.1f, 0.1f, 1};
/// Cameras closer than this (m), heading within about 2 degrees, are drawn as one.
constexpr float kSamePlace = 0.05f;
// A cosine, compared with the dot product of two unit headings: larger means closer, and
// acos(0.9994) is about 1.98 degrees.
constexpr float kSameHeading = 0.9994f;

const NavMeshAgent* UserAgent() { return SimulatedUser::FindBody(); }

// An item without an object gets no mark, having no position to put it at.
void MarkAll(const std::vector<ItemData>& items, Vec4 colour, FloorPlan& plan) {
  for (const ItemData& item : items) {
    const GameObject* object = item.targetObj.Get();
    if (!object) continue;
    const std::string& label = item.ImageName.empty() ? object->name() : item.ImageName;
    plan.marks.push_back({object->transform().position(), label, colour});
  }
}

/// Where a rotation looks, flat on the floor.
Vec3 Heading(Quat rotation) {
  // Dropping the height leaves the compass direction, so pitch does not count. Looking straight up
  // or down leaves almost no length, which cannot be normalised; forward stands in then.
  Vec3 ahead = rotation * vec3::forward;
  ahead.y = 0;
  return glm::length(ahead) > 1e-6f ? glm::normalize(ahead) : vec3::forward;
}

/// The true camera, and the located one where the module has it elsewhere.
void AddCameras(FloorPlan& plan) {
  const NavMeshAgent* agent = UserAgent();
  if (!agent) return;
  const Transform& body = agent->transform();
  const CameraPose eyes{body.position() + Vec3(0, SimulatedUser::kEyeHeight, 0), body.rotation()};
  const GameMgr* game = GameMgr::Instance();
  const Camera* camera = Camera::main();
  // Until the module has located, its camera says nothing about where the user is, so the true one
  // is drawn alone.
  if (!game || !game->m_hasLocated || !camera) {
    plan.cameras.push_back({eyes, "true", kTrueColour});
    return;
  }
  const CameraPose located{camera->transform().position(), camera->transform().rotation()};
  // Both tests must pass: 3 cm apart but turned by 10 degrees still gives two cameras. The
  // distance includes height.
  const bool same = glm::length(located.position - eyes.position) < kSamePlace &&
                    glm::dot(Heading(located.rotation), Heading(eyes.rotation)) > kSameHeading;
  if (same) {
    plan.cameras.push_back({located, "true = located", kLocatedColour});
    return;
  }
  plan.cameras.push_back({eyes, "true", kTrueColour});
  plan.cameras.push_back({located, "located", kLocatedColour});
}

/// What the plan shows, and only that.
void AddLegend(FloorPlan& plan) {
  using Sample = PlanLegendEntry::Sample;
  auto shows = [&](Vec4 colour) {
    return std::any_of(plan.marks.begin(), plan.marks.end(), [&](const PlanMark& m) { return m.colour == colour; });
  };
  for (const auto& [colour, meaning] : {std::pair{kDestinationColour, "destination"}, {kPropColour, "prop"}, {kAdvertColour, "advert"}}) {
    if (shows(colour)) plan.legend.push_back({Sample::Mark, colour, meaning});
  }
  for (const PlanPath& path : plan.paths) {
    plan.legend.push_back({Sample::Path, path.colour, path.colour == kWalkedColour ? "walked path" : "route"});
  }
  for (const PlanCamera& camera : plan.cameras) {
    const char* meaning = camera.label == "true"      ? "camera where the user holds it"
                          : camera.label == "located" ? "camera where the module locates it"
                                                      : "camera, located where the user holds it";
    plan.legend.push_back({Sample::Camera, camera.colour, meaning});
  }
}

}  // namespace

void RunMap::AfterFrame() {
  const NavMeshAgent* agent = UserAgent();
  if (!agent) return;
  const Vec3 at = agent->transform().position();
  // The first position is taken as it is. At 0.1 m a frame the next point comes on the third
  // frame, since 0.1 and 0.2 are short of 0.25.
  if (walked_.empty() || glm::length(at - walked_.back()) >= kPathStep) walked_.push_back(at);
  // The route as planned when the user set off: the agent's corners shrink as it walks.
  const std::vector<Vec3>& corners = agent->corners();
  // The last corner is the destination. While it stays within 1 cm of the kept one the stored
  // route stands, and when the agent has no corners the last route remains for the plan.
  if (corners.empty() || (!route_.empty() && glm::length(route_.back() - corners.back()) < 0.01f)) return;
  route_ = corners;
}

FloorPlan RunMap::Plan() const {
  FloorPlan plan;
  GlobalDataTools& tools = GlobalDataTools::Instance();
  if (const GameMgr* game = GameMgr::Instance()) plan.title = game->airPortCode + " " + game->floor;
  MarkAll(tools.targetList, kDestinationColour, plan);
  MarkAll(tools.advertiseList, kAdvertColour, plan);
  MarkAll(tools.propList, kPropColour, plan);
  // The route on top of the walked path, which it mostly follows.
  if (walked_.size() > 1) plan.paths.push_back({walked_, kWalkedColour, 7});
  if (route_.size() > 1) plan.paths.push_back({route_, kRouteColour, 3});
  AddCameras(plan);
  AddLegend(plan);
  return plan;
}

std::shared_ptr<Texture> RunMap::Draw(Renderer& renderer) const {
  GameObject* floor = GlobalDataTools::Instance().modleMapMgr.Get();
  auto* manager = floor ? floor->GetComponent<ModleMapMgr>() : nullptr;
  if (!manager) return nullptr;
  GameObject* planes = manager->groundRoot.Get();
  std::vector<GameObject*> hidden;
  for (int i = 0; planes && i < planes->transform().childCount(); ++i) {
    GameObject* plane = planes->transform().GetChild(i)->gameObject();
    // Planes already on are left out of the list, so that the loop after the drawing switches off
    // just those switched on here and the floor ends as it was.
    if (plane->activeSelf()) continue;
    plane->SetActive(true);
    hidden.push_back(plane);
  }
  auto picture = DrawFloorPlan(renderer, *floor, Plan());
  for (GameObject* plane : hidden) plane->SetActive(false);
  return picture;
}

}  // namespace pel::desktop
