/*
 * Makes a waypoint of the navigation graph editable by pointer and keeps its links to others.
 * Settings supply neighbour names, which Start turns into references before adding the waypoint to
 * the graph manager. In edit mode a press starts a gesture that Update follows each frame: holding
 * on the waypoint long enough lets it be moved, while releasing over another waypoint links the
 * two. A preview ribbon is drawn into m_Mesh meanwhile and emptied on release.
 */
#include "navigation/Waypoint.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "navigation/NavigationGraphManager.h"
#include "navigation/NavigationManager.h"

namespace pel {
namespace {

bool InEditMode() {
  NavigationManager* manager = NavigationManager::Existing();
  return manager && manager->inEditMode;
}

// Depth first, starting with `t` itself, so among objects of the same name the first in hierarchy
// order wins.
Transform* FindNamed(Transform& t, const std::string& name) {
  if (t.gameObject()->name() == name) return &t;
  for (int i = 0; i < t.childCount(); ++i) {
    if (Transform* found = FindNamed(*t.GetChild(i), name)) return found;
  }
  return nullptr;
}

// Only names are stored here, because a named waypoint may not have been created yet. A missing
// list is valid and means no neighbours; a list with any entry that is not a string is refused.
bool ReadWaypoint(GameObject& object, const JsonValue& settings, std::string& error) {
  auto* waypoint = object.AddComponent<Waypoint>();
  const JsonValue* names = settings.Find("neighbours");
  if (!names) return true;
  if (names->kind() != JsonValue::Kind::Array) {
    error = "Waypoint neighbours must be a list of names";
    return false;
  }
  for (const JsonValue& name : names->items()) {
    if (name.kind() != JsonValue::Kind::String) {
      error = "Waypoint neighbours must be a list of names";
      return false;
    }
    waypoint->neighbourNames.push_back(name.asString());
  }
  return true;
}

// A zero vector stays zero instead of being divided by its length, which would put NaN into the
// ribbon's vertices.
Vec3 SafeNormalize(Vec3 v) {
  const float length = glm::length(v);
  return length > 0 ? v / length : Vec3(0);
}

void AddOnce(Waypoint& to, Waypoint& other) {
  for (const Ref<Waypoint>& n : to.neighbours) {
    if (n.Get() == &other) return;
  }
  to.neighbours.emplace_back(&other);
}

}  // namespace

void Waypoint::Register() { RegisterComponentType("Waypoint", ReadWaypoint); }

Vec3 Waypoint::position() const {
  const Collider* collider = m_collider.Get();
  // m_collider is empty until Start, so earlier calls look the collider up directly.
  if (!collider) collider = GetComponent<Collider>();
  return collider ? collider->worldShape().center : transform().position();
}

void Waypoint::Start() {
  Collider* collider = GetComponent<Collider>();
  if (!collider) collider = gameObject()->AddComponent<SphereCollider>();
  m_collider = Ref<Collider>(collider);
  m_mainCamera = Ref<Camera>(Camera::main());
  if (!m_Mesh) m_Mesh = std::make_shared<Mesh>();
  MeshFilter* filter = GetComponent<MeshFilter>();
  if (!filter) filter = gameObject()->AddComponent<MeshFilter>();
  if (!filter->mesh) filter->mesh = m_Mesh;
  m_MeshFilter = Ref<MeshFilter>(filter);
  MeshRenderer* renderer = GetComponent<MeshRenderer>();
  m_MeshRenderer = Ref<MeshRenderer>(renderer ? renderer : gameObject()->AddComponent<MeshRenderer>());
  ResolveNeighbours();
  if (NavigationGraphManager* manager = NavigationGraphManager::Instance()) manager->AddWaypoint(*this);
}

void Waypoint::ResolveNeighbours() {
  for (const std::string& name : neighbourNames) {
    Transform* found = FindNamed(transform().root(), name);
    Waypoint* other = found ? found->gameObject()->GetComponent<Waypoint>() : nullptr;
    if (other) {
      neighbours.emplace_back(other);
    } else {
      Debug::LogError("Waypoint " + gameObject()->name() + ": no waypoint named " + name);
    }
  }
  // Emptied so that a second call cannot add the same neighbours again.
  neighbourNames.clear();
}

void Waypoint::OnDestroy() {
  if (NavigationGraphManager* manager = NavigationGraphManager::Existing()) manager->RemoveWaypoint(*this);
}

void Waypoint::OnMouseDown() { OnPointerDown(World::Get().input().mousePosition()); }

void Waypoint::OnPointerDown(Vec2) {
  if (!InEditMode()) return;
  Debug::Log("pointer down " + std::to_string(m_timeHeld));
  isPressed = true;
  Camera* camera = m_mainCamera.Get();
  if (!camera) return;
  const Vec3 forward = camera->transform().forward();
  // Depth along the camera's forward axis, as ScreenToWorldPoint needs it, not the straight
  // distance. With the camera at z = 1 looking along +z and the waypoint at z = 4 it is 3, however
  // far to the side the waypoint lies.
  m_DragPlaneDistance = glm::dot(transform().position() - camera->transform().position(), forward) / glm::dot(forward, forward);
}

void Waypoint::Update() {
  if (!isPressed) return;
  const Input& input = World::Get().input();
  // The second test also ends the gesture when the button is no longer held but its release frame
  // was not seen.
  if (input.GetMouseButtonUp(0) || !input.GetMouseButton(0)) {
    OnPointerUp(input.mousePosition());
    return;
  }
  Drag(input.mousePosition());
}

void Waypoint::Drag(Vec2 pointer) {
  Camera* camera = m_mainCamera.Get();
  if (!camera) return;
  const Vec3 w = camera->ScreenToWorldPoint(Vec3(pointer, m_DragPlaneDistance));
  if (m_Mesh) DrawPreviewConnection(position(), w, 0.1f, *m_Mesh);
  RaycastHit hit;
  const Ray ray = camera->ScreenPointToRay(pointer);
  if (World::Get().physics().Raycast(ray.origin, ray.direction, hit)) {
    // Time adds up only while the ray hits this waypoint; hitting something else resets it, and
    // hitting nothing leaves it as it is. Once isEditing is set it lasts until release, so a later
    // reset does not interrupt the move.
    if (hit.gameObject && hit.gameObject->GetComponent<Waypoint>() == this) {
      m_timeHeld += World::Get().time().deltaTime();
    } else {
      m_timeHeld = 0;
    }
  }
  if (m_timeHeld >= m_ClickHoldTime) isEditing = true;
  if (isEditing) transform().SetPosition(w);
}

void Waypoint::OnPointerUp(Vec2 position) {
  // The gesture and the preview are cleared before the edit mode test, so a press that outlasts
  // edit mode still ends cleanly.
  isPressed = false;
  isEditing = false;
  m_timeHeld = 0;
  if (Mesh* mesh = m_Mesh.get()) {
    mesh->vertices.clear();
    mesh->uv.clear();
    mesh->indices.clear();
    mesh->RecalculateBounds();
    mesh->MarkChanged();
  }
  if (!InEditMode()) return;
  Waypoint* other = WaypointUnder(position);
  if (!other || other == this) return;
  // Each waypoint has its own neighbour list, so the link is entered in both to be walkable either
  // way. Repeating the gesture adds nothing.
  AddOnce(*this, *other);
  AddOnce(*other, *this);
}

Waypoint* Waypoint::WaypointUnder(Vec2 screen) const {
  Camera* camera = m_mainCamera.Get();
  if (!camera) return nullptr;
  const Ray ray = camera->ScreenPointToRay(screen);
  RaycastHit hit;
  if (!World::Get().physics().Raycast(ray.origin, ray.direction, hit) || !hit.gameObject) return nullptr;
  return hit.gameObject->GetComponent<Waypoint>();
}

void Waypoint::DrawPreviewConnection(Vec3 startPosition, Vec3 endPosition, float lineWidth, Mesh& mesh) const {
  const Camera* camera = m_mainCamera.Get();
  const Vec3 eye = camera ? camera->transform().position() : Vec3(0);
  const Vec3 d0 = SafeNormalize(endPosition - startPosition);
  const Vec3 d1 = SafeNormalize(startPosition - endPosition);
  const Vec3 s0 = glm::cross(SafeNormalize(eye - startPosition), d0);
  // -d1 equals d0, so both offsets point to the same side of the line and the quad does not twist.
  // Each lies across the line and the view towards the eye, which turns the ribbon to the camera.
  // A lineWidth of 0.1 gives at most 0.05 on each side.
  const Vec3 s1 = glm::cross(SafeNormalize(eye - endPosition), -d1);
  const float half = lineWidth / 2;
  const Transform& t = transform();
  // Vertices are stored in this object's local space because its own MeshFilter holds the mesh.
  // The two triangles share the edge from vertex 1 to vertex 3.
  mesh.vertices = {t.InverseTransformPoint(startPosition - s0 * half), t.InverseTransformPoint(endPosition - s1 * half),
                   t.InverseTransformPoint(endPosition + s1 * half), t.InverseTransformPoint(startPosition + s0 * half)};
  mesh.indices = {0, 1, 3, 1, 2, 3};
  mesh.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  mesh.RecalculateBounds();
  mesh.MarkChanged();
}

}  // namespace pel
