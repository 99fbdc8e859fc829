#pragma once
// The rain's catcher: slides along the bottom with the first finger and catches packets that
// enter its trigger, asking for each packet's coupon at once.
#include <vector>

#include "backend/BackendRecords.h"
#include "engine/core/Component.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace pel {

class MiniGameRedPackage;

class MiniGamePlayer : public Behaviour<MiniGamePlayer>, public ContactListener2D {
 public:
  Ref<GameObject> fx_TextPrefab;
  float moveSpeed = 60;
  bool canMove = false;
  Vec2 pos{0, 0};
  Ref<RectTransform> rect;
  Ref<GameObject> m_RedPackageRoot;
  float leftBar = 0;
  float rightBar = 0;
  std::vector<Ref<Text>> textList;

  /// Binds the label template "Fx_Text" and the sibling "RedPackageRoot", and gives the catcher
  /// a trigger the size of its rectangle.
  void Init();
  Text* Spawn();
  /// Takes every floating label off the field.
  void HideLabels();

  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(const Contact2D& other) override;

 private:
  void Catch(MiniGameRedPackage& packet);
  void ShowLabel(const GainResultListItem& result);
};

}  // namespace pel
