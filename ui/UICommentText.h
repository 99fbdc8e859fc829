#pragma once
// One flying comment: it moves left at 200 units a second and, once wholly past the left edge,
// goes back to its generator's pool.
#include "engine/ui/RectTransform.h"

namespace pel {

class WordGenerator;

class UICommentText : public Behaviour<UICommentText> {
 public:
  static constexpr float kSpeed = 200;

  Ref<RectTransform> rectTransform;
  /// The generator whose pool it returns to.
  Ref<WordGenerator> generator;

  void Awake() override;
  void Update() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UICommentText>(*this); }
};

}  // namespace pel
