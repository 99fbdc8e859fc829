#pragma once
// The knife game's disc: turns until the game is over, holds the knives stuck in it and counts
// them.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace pel {

class Knife;

class Circle : public Behaviour<Circle> {
 public:
  static constexpr const char* kTag = "Circle";

  /// The knives needed to win.
  int totalKnife = 5;
  /// Degrees per second.
  float rotateSpeed = 5;
  Ref<Text> knifeCount;
  std::vector<Ref<Knife>> hitedKnife;

  void OnKnifeHit(Knife& k);
  /// 0.02 s later destroys every knife stuck in the disc.
  Routine RelaseAllKnife();
  /// 0.65 s later the game is won.
  Routine GameOver();
  void Update() override;
};

}  // namespace pel
