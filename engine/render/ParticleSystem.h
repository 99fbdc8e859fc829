#pragma once
// A small particle emitter: particles leave the object's position in a cone around its z axis,
// fly under gravity, fade from startColor to endColor and die after their lifetime. The
// renderer draws each as a square facing the camera.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/DynamicVertex.h"
#include "engine/render/Material.h"

namespace pel {

class ParticleSystem : public Behaviour<ParticleSystem> {
 public:
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 0.1f;
  };

  /// Particles per second while playing.
  float emissionRate = 10;
  /// Seconds each particle lives.
  float startLifetime = 2;
  /// Metres per second at birth.
  float startSpeed = 1;
  /// Side of each square, in metres.
  float startSize = 0.2f;
  /// Half angle of the cone of directions around the object's z axis, in degrees.
  float coneAngle = 25;
  Vec3 gravity{0, 0, 0};
  Vec4 startColor{1, 1, 1, 1};
  Vec4 endColor{1, 1, 1, 0};
  int maxParticles = 500;
  bool playOnAwake = true;
  /// Main texture and colour multiply the particles' colours; null draws the colours alone.
  std::shared_ptr<Material> material;

  void Play() { playing_ = true; }
  /// Stops emitting; live particles finish their lives.
  void Stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  /// Emits `count` particles at once (within maxParticles).
  void Emit(int count);
  void Clear() { particles_.clear(); }
  const std::vector<Particle>& particles() const { return particles_; }

  /// Fills `out` (cleared first) with two triangles per particle facing a camera whose right
  /// and up directions are given; returns the vertex count.
  size_t BuildQuads(Vec3 cameraRight, Vec3 cameraUp, std::vector<DynamicVertex>& out) const;

  void Awake() override { playing_ = playOnAwake; }
  void Update() override;

 private:
  Vec3 RandomDirection();
  std::vector<Particle> particles_;
  std::mt19937 random_{1};
  float pending_ = 0;
  bool playing_ = false;
};

}  // namespace pel
