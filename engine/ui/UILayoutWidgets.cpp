// Builders of the widget kinds of a UI layout.
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UILayoutBuild.h"

namespace pel {

Component* BuildButton(LayoutFields& f, GameObject& object, LayoutContext& /*context*/) {
  auto* button = object.AddComponent<Button>();
  f.Bool("interactable", button->interactable);
  return button;
}

// The paths to other parts are only stored and noted here. The objects they lead to may not be
// built yet, so `ExpectPart` leaves the check until the whole tree exists.
Component* BuildToggle(LayoutFields& f, GameObject& object, LayoutContext& context) {
  auto* toggle = object.AddComponent<Toggle>();
  f.Bool("interactable", toggle->interactable);
  // Read into a local because the state is set through a method. An absent "isOn" therefore sets
  // the toggle to off, whatever the component started with.
  bool on = false;
  f.Bool("isOn", on);
  // Sets the starting state without telling listeners, as no user has switched anything.
  toggle->SetIsOnWithoutNotify(on);
  f.String("graphic", toggle->graphicPath);
  f.String("group", toggle->groupPath);
  context.ExpectPart<Graphic>(f, "graphic", toggle->graphicPath, object, "graphic");
  context.ExpectPart<ToggleGroup>(f, "group", toggle->groupPath, object, "ToggleGroup");
  return toggle;
}

Component* BuildToggleGroup(LayoutFields& f, GameObject& object, LayoutContext& /*context*/) {
  auto* group = object.AddComponent<ToggleGroup>();
  f.Bool("allowSwitchOff", group->allowSwitchOff);
  return group;
}

Component* BuildSlider(LayoutFields& f, GameObject& object, LayoutContext& context) {
  auto* slider = object.AddComponent<Slider>();
  f.Bool("interactable", slider->interactable);
  // These are the defaults for absent fields, and they replace whatever range and value the
  // component started with.
  float min = 0, max = 1, value = 0;
  bool whole = false;
  f.Float("minValue", min);
  f.Float("maxValue", max);
  f.Bool("wholeNumbers", whole);
  f.Float("value", value);
  // The limits and the whole-number setting go in before the value, so the value meets the final
  // range and not the starting one. For a range of 0 to 10 and a value of 7, setting the value
  // first would pass 7 to a slider whose limits were not yet 0 and 10. The order of the fields in
  // the JSON text does not matter.
  slider->SetMinValue(min);
  slider->SetMaxValue(max);
  slider->SetWholeNumbers(whole);
  slider->SetValueWithoutNotify(value);
  f.Enum("direction",
         {{"LeftToRight", SliderDirection::LeftToRight}, {"RightToLeft", SliderDirection::RightToLeft},
          {"BottomToTop", SliderDirection::BottomToTop}, {"TopToBottom", SliderDirection::TopToBottom}},
         slider->direction);
  f.String("fillRect", slider->fillRectPath);
  f.String("handleRect", slider->handleRectPath);
  context.ExpectPart<RectTransform>(f, "fillRect", slider->fillRectPath, object, "rectangle");
  context.ExpectPart<RectTransform>(f, "handleRect", slider->handleRectPath, object, "rectangle");
  return slider;
}

// Both paths may be left out: `ExpectPart` notes nothing for an empty path, so only paths that are
// given must lead to a rectangle.
Component* BuildScrollRect(LayoutFields& f, GameObject& object, LayoutContext& context) {
  auto* scroll = object.AddComponent<ScrollRect>();
  f.Bool("horizontal", scroll->horizontal);
  f.Bool("vertical", scroll->vertical);
  f.String("content", scroll->contentPath);
  f.String("viewport", scroll->viewportPath);
  context.ExpectPart<RectTransform>(f, "content", scroll->contentPath, object, "rectangle");
  context.ExpectPart<RectTransform>(f, "viewport", scroll->viewportPath, object, "rectangle");
  return scroll;
}

Component* BuildInputField(LayoutFields& f, GameObject& object, LayoutContext& context) {
  auto* field = object.AddComponent<InputField>();
  f.Bool("interactable", field->interactable);
  // Read before the starting text is set, so the limit is already in place when
  // `SetTextWithoutNotify` runs.
  f.Int("characterLimit", field->characterLimit);
  std::string text;
  f.String("text", text);
  field->SetTextWithoutNotify(text);
  f.String("textComponent", field->textComponentPath);
  f.String("placeholder", field->placeholderPath);
  // The typed text needs a Text component, while the placeholder below may be any graphic.
  context.ExpectPart<Text>(f, "textComponent", field->textComponentPath, object, "Text");
  context.ExpectPart<Graphic>(f, "placeholder", field->placeholderPath, object, "graphic");
  return field;
}

}  // namespace pel
