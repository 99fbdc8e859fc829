#pragma once
// The store card's comments button: starts and stops the shop's flying comments; its icon is
// on (1) while they fly and off (0) otherwise.
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace pel {

class UIStore;

class UIButtonComment : public Behaviour<UIButtonComment> {
 public:
  Ref<Image> m_img;
  Ref<Button> m_btn;
  /// The panel whose comments it switches.
  Ref<UIStore> store;

  void Awake() override;
  void Start() override;
  /// Icon 0.
  void Init();
  /// Icon `index` of GameMgr's commentSprites.
  void SetIcon(int index);
  void OnClick();
  /// Icon 0 when the comments were flying.
  void OnDisable() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIButtonComment>(*this); }

 private:
  bool CommentsFlying() const;
  bool listening_ = false;
};

}  // namespace pel
