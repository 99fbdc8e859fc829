#pragma once
// A waypoint of the floor's hand-made route graph. It lists the waypoints it connects to; in the
// editor a press held on it drags it, and a release over another waypoint connects the two.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace pel {

class Waypoint : public Behaviour<Waypoint> {
 public:
  /// Makes "Waypoint" known to content: {"type": "Waypoint", "neighbours": ["NAME", ...]}, the
  /// neighbours named among the objects of the same model.
  static void Register();

  /// In the order they were made; a connection is two-way only when both list each other.
  std::vector<Ref<Waypoint>> neighbours;
  /// Authored neighbours, resolved into `neighbours` at start.
  std::vector<std::string> neighbourNames;
  float m_ClickHoldTime = 1;
  float m_timeHeld = 0;
  Ref<Collider> m_collider;
  bool isPressed = false;
  bool isEditing = false;
  Ref<Camera> m_mainCamera;
  float m_DragPlaneDistance = 0;
  Ref<MeshFilter> m_MeshFilter;
  Ref<MeshRenderer> m_MeshRenderer;
  std::shared_ptr<Mesh> m_Mesh;

  /// The centre of the collision volume in world space.
  Vec3 position() const;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  /// A press on the volume (the engine's pointer-down on objects).
  void OnMouseDown() override;
  /// In edit mode: the press starts; `position` is the pointer's screen point.
  void OnPointerDown(Vec2 position);
  /// The press ends; in edit mode, over another waypoint, the two are connected both ways.
  void OnPointerUp(Vec2 position);

  /// A camera-facing strip from `startPosition` to `endPosition` into `mesh`.
  void DrawPreviewConnection(Vec3 startPosition, Vec3 endPosition, float lineWidth, Mesh& mesh) const;

 private:
  void ResolveNeighbours();
  Waypoint* WaypointUnder(Vec2 screen) const;
  void Drag(Vec2 pointer);
};

}  // namespace pel
