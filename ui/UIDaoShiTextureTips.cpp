/*
 * Shows one picture in the RawImage child and sizes it to the root canvas. The first Show starts a
 * load whose answer goes to Keep, which stores it in defaultTex and calls FitToScreen. From then
 * on Show takes the shortcut through defaultTex and does not size the image again.
 */
#include "ui/UIDaoShiTextureTips.h"

#include <cmath>

#include "engine/ui/Canvas.h"

#include "content/ResourceManager.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "ui/UIChildren.h"

namespace pel {
namespace {

/// The screen in layout units of the root canvas, which are the phone's pixels only at the
/// layout's reference resolution; the input's screen size without a canvas.
Vec2 ScreenInLayoutUnits(const RectTransform& rect) {
  // Starts at the rect itself and climbs; a nested canvas is passed over because its size need not
  // be the screen's.
  for (const Transform* t = &rect.transform(); t; t = t->parent()) {
    const Canvas* canvas = t->gameObject()->GetComponent<Canvas>();
    const auto* root = canvas && canvas->isRootCanvas() ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
    if (root) return root->rect().size();
  }
  const Input& input = World::Get().input();
  return {static_cast<float>(input.screenWidth()), static_cast<float>(input.screenHeight())};
}

}  // namespace

void UIDaoShiTextureTips::Show(const TipsContent& textUrl, std::function<void()> /*action*/) {
  if (!rawImage) rawImage = FindInDescendants<RawImage>(transform(), "RawImage");
  RawImage* image = rawImage.Get();
  if (!image) {
    Debug::LogError("UIDaoShiTextureTips: no RawImage under " + gameObject()->name());
    return;
  }
  if (defaultTex) {
    image->texture = defaultTex;
    image->gameObject()->SetActive(true);
    return;
  }
  image->gameObject()->SetActive(false);
  Ref<UIDaoShiTextureTips> self(this);
  ResourceManager::Instance()->LoadImage(textUrl.value_or(""), [self](std::shared_ptr<Texture> picture) {
    if (self) self->Keep(picture ? std::move(picture) : BuiltinTexture("Textures/DefaultTex"));
  });
}

void UIDaoShiTextureTips::Hide(std::function<void()> /*action*/) { gameObject()->SetActive(false); }

void UIDaoShiTextureTips::Keep(std::shared_ptr<Texture> picture) {
  RawImage* image = rawImage.Get();
  // Calls to Show made before the first answer each start a load; the first picture to arrive is
  // kept and later ones are dropped here.
  if (defaultTex || !picture || !image) return;
  defaultTex = std::move(picture);
  image->texture = defaultTex;
  image->gameObject()->SetActive(true);
  FitToScreen(*defaultTex);
}

void UIDaoShiTextureTips::FitToScreen(const Texture& picture) {
  RectTransform* rect = rawImage->rectTransform();
  if (!rect || picture.empty()) return;
  const Vec2 size = ScreenInLayoutUnits(*rect);
  // On a 1080 by 1920 canvas an 800 by 400 picture gets width 1040 and height 400 * 1040 / 800 =
  // 520.
  if (picture.width > picture.height) {
    const int width = static_cast<int>(std::lround(size.x)) - 40;
    rect->sizeDelta = {static_cast<float>(width), static_cast<float>(picture.height * width / picture.width)};
    return;
  }
  // Square pictures come here too. At canvas height 1920 the height is 940, so a 500 by 1000
  // picture becomes 470 wide.
  const float height = size.y / 2 - 20;
  rect->sizeDelta = {height / static_cast<float>(picture.height) * static_cast<float>(picture.width), height};
}

}  // namespace pel
