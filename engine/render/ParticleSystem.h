#pragma once
// A small particle emitter: particles leave the object's position in a cone around its z axis
// (or a random point of a mesh renderer's surface, along its normal), fly under gravity, fade
// from startColor to endColor and die after their lifetime. The renderer draws each as a square
// facing the camera. Scripts may read the live particles, change them and write them back.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/DynamicVertex.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace pel {

class ParticleSystem : public Behaviour<ParticleSystem> {
 public:
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    /// Seconds it was born to live, and seconds left; it dies when none are left.
    float startLifetime = 1;
    float remainingLifetime = 1;
    float size = 0.1f;
  };

  /// Where particles are born.
  enum class ShapeType { Cone, MeshRenderer };
  struct Shape {
    ShapeType shapeType = ShapeType::Cone;
    /// For MeshRenderer: the renderer whose mesh (its object's MeshFilter) particles are born on;
    /// without one, or with an empty mesh, they are born at the emitter's position.
    Ref<pel::MeshRenderer> meshRenderer;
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
  Shape shape;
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
  /// Copies the live particles into the front of `buffer` (as many as fit); returns how many.
  int GetParticles(std::vector<Particle>& buffer) const;
  /// The first `count` of `buffer` become the live particles; those with no life left die.
  void SetParticles(const std::vector<Particle>& buffer, int count);

  /// Fills `out` (cleared first) with two triangles per particle facing a camera whose right
  /// and up directions are given; returns the vertex count.
  size_t BuildQuads(Vec3 cameraRight, Vec3 cameraUp, std::vector<DynamicVertex>& out) const;

  void Awake() override { playing_ = playOnAwake; }
  void Update() override;

 private:
  Vec3 RandomDirection();
  /// A birth place and direction on the shape's mesh; false when it has no triangle.
  bool PointOnMesh(Vec3& position, Vec3& direction);
  std::vector<Particle> particles_;
  std::mt19937 random_{1};
  float pending_ = 0;
  bool playing_ = false;
};

}  // namespace pel
