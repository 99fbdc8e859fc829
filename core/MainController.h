#pragma once
// The test launcher screen: four buttons that set the positioning ids and open a scene.
#include "engine/core/GameObject.h"

namespace pel {

class MainController : public Behaviour<MainController> {
 public:
  /// Map 78, point 19, scene 1.
  void EnterOneScene();
  /// Map 78, point 19, scene 2.
  void EnterTwoScene();
  /// Ids unchanged, scene 3.
  void EnterThreeScene();
  /// Map 88, point 41, scene 1.
  void EnterForthScene();

 private:
  static void Enter(int mapId, int poiId, int scene);
};

}  // namespace pel
