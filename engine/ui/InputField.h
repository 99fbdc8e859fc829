#pragma once
// A one-line text field. Selecting it (a press on it) starts editing: while it is selected and
// interactable, keys type into it (letters in lower case, digits, space; backspace deletes the
// last character; keys pressed in the same frame apply in key order). Return or keypad Enter,
// or the selection moving elsewhere, ends the edit.
#include <memory>
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace pel {

class Graphic;
class Input;
class Text;

class InputField : public Selectable {
 public:
  /// The most UTF-16 units the text may hold; 0: no limit.
  int characterLimit = 0;
  /// Path from this object to the text that shows the field's text (RelativePath.h); empty: none.
  std::string textComponentPath;
  /// Path to the graphic shown (enabled) only while the text is empty; empty: none.
  std::string placeholderPath;
  /// Called with the text after every change.
  UIEvent<std::string> onValueChanged;
  /// Called with the text when an edit ends.
  UIEvent<std::string> onEndEdit;

  const std::string& text() const { return text_; }
  /// Sets the text (UTF-8), cut to characterLimit; a change calls onValueChanged.
  void SetText(const std::string& text);
  void SetTextWithoutNotify(const std::string& text);
  /// True while an edit is under way.
  bool isFocused() const { return editing_; }

  /// The parts the paths name; null where a path is empty or leads nowhere.
  Text* textComponent() const;
  Graphic* placeholder() const;

  // Both show the text, so parts named right after AddComponent are shown from the first frame.
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void Update() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<InputField>(*this); }

 private:
  void Set(std::string text, bool notify);
  void ShowText();
  void Type(const Input& input);
  void EndEdit();

  std::string text_;
  bool editing_ = false;
};

}  // namespace pel
