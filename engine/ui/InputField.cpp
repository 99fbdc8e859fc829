/*
 * Edits a line of text with the keys pressed while the field is selected. Update compares the
 * event system's selection with this object to start or end an edit, and Type gathers the frame's
 * keys. Every change of text goes through Set, which cuts, stores, shows and then notifies.
 */
#include "engine/ui/InputField.h"

#include "engine/core/World.h"
#include "engine/text/Utf16.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RelativePath.h"
#include "engine/ui/Text.h"

namespace pel {
namespace {

/// The character a key types; 0 for keys that type none.
char Typed(Key key) {
  // The arithmetic relies on the letter keys, and likewise the digit keys, having consecutive
  // values in order.
  auto k = static_cast<int>(key);
  if (k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z)) return static_cast<char>('a' + k - static_cast<int>(Key::A));
  if (k >= static_cast<int>(Key::Alpha0) && k <= static_cast<int>(Key::Alpha9)) {
    return static_cast<char>('0' + k - static_cast<int>(Key::Alpha0));
  }
  return key == Key::Space ? ' ' : 0;
}

std::string WithoutLastCharacter(const std::string& text) {
  size_t units = Utf16Length(text);
  // A cut through the last character leaves all of it out, so this drops one whole character.
  return units == 0 ? text : Utf16Substring(text, 0, units - 1);
}

}  // namespace

Text* InputField::textComponent() const { return FindRelative<Text>(*gameObject(), textComponentPath); }

Graphic* InputField::placeholder() const { return FindRelative<Graphic>(*gameObject(), placeholderPath); }

void InputField::SetText(const std::string& text) { Set(text, true); }

void InputField::SetTextWithoutNotify(const std::string& text) { Set(text, false); }

void InputField::Set(std::string text, bool notify) {
  if (characterLimit > 0) text = Utf16Substring(text, 0, static_cast<size_t>(characterLimit));
  // Compared after the cut: with a limit of 3, typing d after abc gives abc again and calls no
  // listener.
  bool changed = text != text_;
  text_ = std::move(text);
  // Stored and shown before the listeners run, so they find the new text in place.
  ShowText();
  if (changed && notify) onValueChanged.Invoke(text_);
}

void InputField::ShowText() {
  if (Text* shown = textComponent()) shown->text = text_;
  if (Graphic* hint = placeholder()) hint->SetEnabled(text_.empty());
}

void InputField::OnEnable() { ShowText(); }

void InputField::Start() { ShowText(); }

// Ends the edit without calling onEndEdit.
void InputField::OnDisable() { editing_ = false; }

void InputField::Update() {
  EventSystem* events = EventSystem::current();
  bool selected = events && events->currentSelectedGameObject() == gameObject() && IsInteractable();
  if (!selected) {
    if (editing_) EndEdit();
    return;
  }
  editing_ = true;
  const Input& input = World::Get().input();
  // Typing comes before the Return check, so characters from the same frame are part of the text
  // passed to onEndEdit.
  Type(input);
  if (input.GetKeyDown(Key::Return) || input.GetKeyDown(Key::KeypadEnter)) {
    EndEdit();
    // Without this the next Update would find the field still selected and start editing again.
    events->SetSelectedGameObject(nullptr);
  }
}

void InputField::Type(const Input& input) {
  std::string typed = text_;
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
    auto key = static_cast<Key>(k);
    if (!input.GetKeyDown(key)) continue;
    if (key == Key::Backspace) {
      typed = WithoutLastCharacter(typed);
    } else if (char c = Typed(key)) {
      typed += c;
    }
  }
  // Set once after all keys, so several keys in one frame cause at most one onValueChanged.
  if (typed != text_) SetText(typed);
}

void InputField::EndEdit() {
  // Cleared first, so a listener already sees isFocused as false.
  editing_ = false;
  onEndEdit.Invoke(text_);
}

}  // namespace pel
