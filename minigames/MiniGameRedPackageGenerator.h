#pragma once
// Shoots the rain's packets: one per interval from a pool built when its object is enabled, the
// game's coupons first and blanks (-1) after them.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"

namespace pel {

class MiniGameRedPackage;

class MiniGameRedPackageGenerator : public Behaviour<MiniGameRedPackageGenerator> {
 public:
  /// Falling speed, canvas units per second.
  static constexpr float kFallSpeed = 1000;

  Ref<GameObject> m_RedPackageRoot;
  Ref<GameObject> m_RedPackagePrefab;
  int sceneId = 0;
  std::vector<int> couponIdList;
  std::vector<int> m_redPackageList;
  std::vector<Ref<MiniGameRedPackage>> redPackageList;
  // Movement values used by nothing: the generator does not move.
  float moveSpeed = 400;
  Vec2 direct{0, 0};
  float moveScale = 1;
  float randomScale = 1;
  Ref<RectTransform> rect;
  float lastShootTime = 0;
  float intervalTime = 0.333f;
  bool canMove = false;
  bool canShoot = false;

  /// Binds the sibling "RedPackageRoot" and the template child "RedPackagePrefab", which gets
  /// its packet behaviour, a falling body and a trigger the size of its rectangle.
  void Init();
  void Play();
  void Stop();
  MiniGameRedPackage* Spawn();
  void UnSpawn(MiniGameRedPackage& packet);
  void Reset();

  void Start() override;
  void OnEnable() override;
  /// Takes the packets still falling off the field with it.
  void OnDisable() override;
  void Update() override;

 private:
  void Shoot();
  /// Takes a random entry out of the pool; -1 once it is empty.
  int TakeFromPool();
};

}  // namespace pel
