#pragma once
// Particles that flow along a polyline: born on this object's mesh, each is set on the segment
// of `points` that its age has reached and dies past the last one.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"

namespace pel {

class ParticleMove : public Behaviour<ParticleMove> {
 public:
  /// Scales each segment into a velocity (a scene setting).
  float speed = 1;
  /// The polyline, in world space (a scene setting).
  std::vector<Vec3> points;
  Ref<ParticleSystem> m_ParticleSystem;
  /// Sized to the system's maximum each frame.
  std::vector<ParticleSystem::Particle> m_Particles;

  void Awake() override { m_ParticleSystem = Ref<ParticleSystem>(GetComponent<ParticleSystem>()); }
  void OnEnable() override;
  void Update() override;
};

}  // namespace pel
