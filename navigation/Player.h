#pragma once
// The older twin of PlayerAgentController: a cube takes the AR content camera's world pose and
// the navigation object takes the cube's local pose.
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace pel {

class Player : public Behaviour<Player> {
 public:
  Ref<GameObject> ARContentCamera;
  Ref<GameObject> playerCube;
  Ref<GameObject> playerNavigation;
  /// Written by nothing.
  Ref<Text> cameraPosText1;
  Ref<Text> cameraPosText2;
  Ref<Text> cameraPosText3;

  void Update() override { SetPlayerPos(); }
  void SetPlayerPos() {
    GameObject* camera = ARContentCamera.Get();
    GameObject* cube = playerCube.Get();
    GameObject* navigation = playerNavigation.Get();
    if (!camera || !cube) return;
    cube->transform().SetPositionAndRotation(camera->transform().position(), camera->transform().rotation());
    if (!navigation) return;
    navigation->transform().SetLocalRotation(cube->transform().localRotation());
    navigation->transform().SetLocalPosition(cube->transform().localPosition());
  }
};

}  // namespace pel
