/*
 * Steers live particles along a polyline: each frame Update copies them out, picks a segment by
 * age, sets velocity or ends the life, and writes them back.
 */
#include "navigation/ParticleMove.h"

#include <cmath>

#include "engine/render/MeshRenderer.h"

namespace pel {

void ParticleMove::OnEnable() {
  if (ParticleSystem* system = m_ParticleSystem.Get()) system->Play();
}

void ParticleMove::Update() {
  ParticleSystem* system = m_ParticleSystem.Get();
  if (!system) return;
  system->shape.shapeType = ParticleSystem::ShapeType::MeshRenderer;
  system->shape.meshRenderer = Ref<MeshRenderer>(GetComponent<MeshRenderer>());
  m_Particles.resize(static_cast<size_t>(std::max(system->maxParticles, 0)));
  const int count = system->GetParticles(m_Particles);
  const int n = static_cast<int>(points.size());
  for (int i = 0; i < count; ++i) {
    ParticleSystem::Particle& p = m_Particles[static_cast<size_t>(i)];
    const float age = (p.startLifetime - p.remainingLifetime) / p.startLifetime;
    // With 5 points, age 0.5 gives index 2, the segment from point 2 to 3; age 0.8 gives 4, past
    // the last segment, so the particle dies.
    const int idx = static_cast<int>(std::floor(age * static_cast<float>(n)));
    if (idx < 0 || idx >= n - 1) {
      p.remainingLifetime = 0;
    } else {
      p.velocity = (points[static_cast<size_t>(idx) + 1] - points[static_cast<size_t>(idx)]) * speed;
    }
  }
  system->SetParticles(m_Particles, count);
}

}  // namespace pel
