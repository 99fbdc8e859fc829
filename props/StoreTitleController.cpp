/*
 * Runs a title board's lit and fading states from one counter. Entering takes the counter's start
 * from the effect material and sets show; leaving only clears show, and Update then counts down
 * until the board is switched off.
 */
#include "props/StoreTitleController.h"

#include <vector>

#include "engine/assets/ComponentTypes.h"
#include "engine/core/World.h"
#include "engine/json/JsonRecord.h"
#include "engine/render/MeshRenderer.h"

namespace pel {
namespace {

struct StoreTitleSettings {
  int matIndex = 0;
  float speed = 5;
  std::vector<float> color{1, 1, 1, 1};
  PEL_RECORD(StoreTitleSettings, matIndex, speed, color)
};

constexpr const char* kFadeOut = "_FadeOut";

}  // namespace

void StoreTitleController::Register() {
  RegisterComponentType("StoreTitleController", [](GameObject& object, const JsonValue& settings, std::string& error) {
    StoreTitleSettings s;
    error = json_detail::FromValue(settings, s);
    // Checked before the component is added, so a wrong colour adds nothing and the four indexes
    // below are valid.
    if (error.empty() && s.color.size() != 4) error = "StoreTitleController color needs four numbers";
    if (!error.empty()) return false;
    auto* board = object.AddComponent<StoreTitleController>();
    board->matIndex = s.matIndex;
    board->speed = s.speed;
    board->color = Vec4(s.color[0], s.color[1], s.color[2], s.color[3]);
    // Without a renderer or material the picture stays null.
    if (auto* renderer = object.GetComponent<MeshRenderer>(); renderer && renderer->material()) {
      board->texture = renderer->material()->mainTexture();
    }
    return true;
  });
}

void StoreTitleController::EnterPropArea() {
  std::shared_ptr<Material> effect = EffectMaterial();
  if (effect) {
    // A copy, so this board's picture and tint do not change the shared effect material.
    auto own = std::make_shared<Material>(*effect);
    own->SetMainTexture(texture);
    own->SetColor(color);
    fadeOut = own->GetFloat(kFadeOut);
    Apply(std::move(own));
  }
  PropControllerBase::EnterPropArea();
  show = true;
}

// Leaves out the base call, which would switch the object off before the fade.
void StoreTitleController::ExitPropArea() { show = false; }

void StoreTitleController::Update() {
  const float step = speed * World::Get().time().deltaTime();
  if (show) {
    // Near the user the counter only has to be above 0, so it stops rising once it is.
    if (fadeOut <= 0) fadeOut += step;
    return;
  }
  // At speed 5 a "_FadeOut" of 1 loses 0.1 in a 0.02 s frame and is used up after about 0.2 s.
  if (fadeOut >= 0) fadeOut -= step;
  if (fadeOut < 0) gameObject()->SetActive(false);
}

}  // namespace pel
