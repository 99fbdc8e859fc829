#pragma once
// Turns the finger's (or, on desktops, the mouse's) strokes into lines hanging half a metre in
// front of the player's camera, under the drawing zone the user stands in.
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"

namespace pel {

/// The colours of every new line, from its start to its end.
struct LineGradient {
  Vec4 start{1, 1, 1, 1};
  Vec4 end{1, 1, 1, 1};
};

class DrawLineManager : public Behaviour<DrawLineManager> {
 public:
  /// Metres in front of the camera where strokes hang.
  static constexpr float kDepth = 0.5f;

  /// The live manager, or null.
  static DrawLineManager* Instance();

  /// The line object being drawn.
  Ref<GameObject> clone;
  /// The stroke in progress; null between strokes.
  Ref<LineRenderer> line;
  /// Points of the stroke in progress.
  int i = 0;
  /// One line's template (it carries a LineRenderer).
  std::shared_ptr<GameObject> m_target;
  LineGradient m_gradient;
  /// Screen pixels the pointer must move before a point is added.
  float m_minPointDistance = 0.01f;
  /// Set while the pointer is on the UI: no stroke starts.
  bool m_drawOnUI = false;
  /// Drawing is on (while the drawing panel is open).
  bool m_canDrawLine = false;
  /// Where lines go: the drawing zone the user is in.
  Ref<GameObject> m_LineRoot;
  Ref<Camera> playerCamera;
  Vec3 lastPoint{0, 0, 0};
  Vec3 currentPoint{0, 0, 0};

  void Awake() override;
  void OnDestroy() override;
  /// Takes the camera on the navigation's player object.
  void Start() override;
  void Update() override { DrawLine(); }

  void DrawLine();
  /// Starts a line under the zone, unless the pointer is on the UI.
  void GeneraLine();
  /// Adds currentPoint to the stroke when the pointer has moved far enough.
  void SetLinePoint();
  void SetDrawLineState(Transform* root);
  /// Removes the last stroke drawn in the current zone, for good (the zone's own parts stay).
  void DrawLineReDo();
  std::shared_ptr<Component> Clone() const override { return std::make_shared<DrawLineManager>(*this); }

 private:
  void FinishLine();
  /// Every stroke made, oldest first; undo takes them from the end.
  std::vector<Ref<GameObject>> strokes_;
};

}  // namespace pel
