// Builders of the canvas, mask, graphic and event-system kinds of a UI layout.
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UILayoutBuild.h"

namespace pel {
namespace {

// Shared by the image, raw image and text builders. Each reader writes straight into the
// component, so an absent member keeps the component's own default.
void ReadGraphic(LayoutFields& f, Graphic& g) {
  f.Colour("color", g.color);
  f.Bool("raycastTarget", g.raycastTarget);
}

/// Looks `name` up with `find`; a name that finds nothing becomes a warning.
template <class Found>
std::shared_ptr<Found> Resolve(LayoutFields& f, LayoutContext& context, const char* key,
                               const std::function<std::shared_ptr<Found>(const std::string&)>& find) {
  // The name stays empty both when the member is absent and when it is written as "", so neither
  // case gives a warning. A load that already has a fault stops here too, since its warnings would
  // not be logged.
  std::string name;
  f.String(key, name);
  if (name.empty() || f.failed()) return nullptr;
  // An empty resolver function counts as finding nothing, so a named picture then gives a warning
  // rather than a fault, and the load goes on.
  std::shared_ptr<Found> found = find ? find(name) : nullptr;
  if (!found) context.warnings.push_back(f.where() + ": no " + key + " named \"" + name + "\"");
  return found;
}

}  // namespace

// Returns the component even after a bad member: the fault goes to the error shared by the whole
// load, later readers then do nothing, and the loader checks once.
Component* BuildCanvas(LayoutFields& f, GameObject& object, LayoutContext& /*context*/) {
  auto* c = object.AddComponent<Canvas>();
  f.Int("sortingOrder", c->sortingOrder);
  f.Bool("overrideSorting", c->overrideSorting);
  f.Enum("scaleMode",
         {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
          {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}},
         c->scaleMode);
  f.Float("scaleFactor", c->scaleFactor);
  f.Vector2("referenceResolution", c->referenceResolution);
  f.Float("matchWidthOrHeight", c->matchWidthOrHeight);
  return c;
}

// Asks for no member, so RejectOthers on these fields faults any setting that nothing else has
// read.
Component* BuildRectMask(LayoutFields& /*f*/, GameObject& object, LayoutContext& /*context*/) {
  return object.AddComponent<RectMask>();
}

// The sprite is resolved before the border is applied, because the border is stored in the sprite
// and not in the image.
Component* BuildImage(LayoutFields& f, GameObject& object, LayoutContext& context) {
  auto* image = object.AddComponent<Image>();
  ReadGraphic(f, *image);
  image->sprite = Resolve(f, context, "sprite", context.resolver.sprite);
  f.Enum("type", {{"Simple", Image::Type::Simple}, {"Sliced", Image::Type::Sliced}}, image->type);
  Vec4 border{0, 0, 0, 0};
  f.Vector4("border", border);
  // An absent or all-zero border leaves the sprite's own border in force and the sprite shared.
  if (image->sprite && border != Vec4(0, 0, 0, 0)) {
    // Sprites are shared between layouts; the border belongs to this image's copy.
    image->sprite = std::make_shared<Sprite>(*image->sprite);
    // Negative edges become 0, so (-4, 2, 0, 3) is stored as (0, 2, 0, 3). The whole border is
    // replaced: (-4, 0, 0, 0) passes the test above and clears all four edges.
    image->sprite->border = glm::max(border, Vec4(0, 0, 0, 0));
  }
  return image;
}

Component* BuildRawImage(LayoutFields& f, GameObject& object, LayoutContext& context) {
  auto* raw = object.AddComponent<RawImage>();
  ReadGraphic(f, *raw);
  f.Area("uvRect", raw->uvRect);
  raw->texture = Resolve(f, context, "texture", context.resolver.texture);
  return raw;
}

// An alignment or overflow name outside its list becomes a fault that lists the choices, and the
// component's value stays as it was.
Component* BuildText(LayoutFields& f, GameObject& object, LayoutContext& /*context*/) {
  auto* text = object.AddComponent<Text>();
  ReadGraphic(f, *text);
  f.String("text", text->text);
  f.Int("fontSize", text->fontSize);
  f.Enum("alignment",
         {{"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
          {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
          {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
          {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
          {"LowerRight", TextAnchor::LowerRight}},
         text->alignment);
  f.Enum("horizontalOverflow", {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}},
         text->horizontalOverflow);
  return text;
}

Component* BuildEventSystem(LayoutFields& f, GameObject& object, LayoutContext& /*context*/) {
  auto* events = object.AddComponent<EventSystem>();
  f.Float("dragThreshold", events->dragThreshold);
  return events;
}

}  // namespace pel
