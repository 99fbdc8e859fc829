/*
 * Renders only the floor model's ground planes as the main camera sees them and hands the result
 * to that camera's CameraBackground as its texture. Update() does the drawing and relies on
 * Floor() for a private copy of the planes, which is kept between calls and stays inactive outside
 * the render.
 */
#include "apps/desktop/CameraImage.h"

#include "core/GlobalDataTools.h"
#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBackground.h"
#include "engine/render/Renderer.h"
#include "props/ModleMapMgr.h"

namespace pel::desktop {

CameraImage::~CameraImage() {
  // The copy is set to outlive scene changes, so it has to be destroyed here.
  if (GameObject* copy = copy_.Get()) GameObject::Destroy(copy);
}

GameObject* CameraImage::Floor() {
  GameObject* map = GlobalDataTools::Instance().modleMapMgr.Get();
  auto* manager = map ? map->GetComponent<ModleMapMgr>() : nullptr;
  GameObject* planes = manager ? manager->groundRoot.Get() : nullptr;
  // Copies again when the ground planes are replaced or vanish, or when the copy itself is gone.
  if (planes != planes_.Get() || !copy_.Get()) {
    if (GameObject* old = copy_.Get()) GameObject::Destroy(old);
    copy_ = Ref<GameObject>();
    planes_ = Ref<GameObject>(planes);
    if (!planes) return nullptr;
    GameObject* copy = GameObject::Instantiate(*planes, planes->transform().position(), planes->transform().rotation());
    copy->SetName("CameraImageFloor");
    GameObject::DontDestroyOnLoad(copy);
    // Direct children hidden in the original are switched on, so they show in the copy.
    for (int i = 0; i < copy->transform().childCount(); ++i) copy->transform().GetChild(i)->gameObject()->SetActive(true);
    copy->SetActive(false);
    copy_ = Ref<GameObject>(copy);
  }
  return copy_.Get();
}

void CameraImage::Update() {
  Camera* camera = Camera::main();
  if (!camera) return;
  auto* background = camera->GetComponent<CameraBackground>();
  if (!background) background = camera->gameObject()->AddComponent<CameraBackground>();
  GameObject* floor = Floor();
  if (!floor) {
    // Drops the last picture, which would otherwise stay up after the floor is gone.
    background->texture.reset();
    return;
  }
  const Input& input = World::Get().input();
  ViewOptions view;
  view.background = false;
  view.only = floor;
  // Shown only while drawn, so nothing else of the module ever meets the copy.
  floor->SetActive(true);
  background->texture = renderer_.RenderCamera(*camera, input.screenWidth(), input.screenHeight(), view);
  floor->SetActive(false);
}

}  // namespace pel::desktop
