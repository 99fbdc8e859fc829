/*
 * Drives an input field in two ways: by setting its text from code, and by simulated touches and
 * key taps. The field finds its text and placeholder by path among its children, and the tests
 * read the result from those two components as well as from the field. Both listeners write to the
 * one shared log, so a test can check the order of value changes and the end of an edit. Key taps
 * take effect when a frame is run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UITest.h"

namespace pel {
namespace {

using ::testing::ElementsAre;

class InputFieldTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* go = MakeBox("InputField", canvas, {0, 0, 600, 100});
    shown_ = MakeBox("Text", go, {0, 0, 600, 100}, false)->AddComponent<Text>();
    hint_ = MakeBox("Placeholder", go, {0, 0, 600, 100}, false)->AddComponent<Text>();
    field_ = go->AddComponent<InputField>();
    // Paths start at the field's own object, so these name its direct children.
    field_->textComponentPath = "Text";
    field_->placeholderPath = "Placeholder";
    field_->onValueChanged.AddListener([this](const std::string& t) { log_->push_back("changed:" + t); });
    field_->onEndEdit.AddListener([this](const std::string& t) { log_->push_back("end:" + t); });
  }
  InputField* field_ = nullptr;
  Text* shown_ = nullptr;
  Text* hint_ = nullptr;
};

TEST_F(InputFieldTest, TheLimitCountsUtf16Units) {
  struct Case {
    int limit;
    const char* text;
    const char* kept;
  };
  // "\xF0\x9F\x98\x80" is one character outside the basic plane: two UTF-16 units, four bytes.
  const Case cases[] = {
      {0, "a\xF0\x9F\x98\x80" "b", "a\xF0\x9F\x98\x80" "b"},
      {3, "a\xF0\x9F\x98\x80" "bc", "a\xF0\x9F\x98\x80"},
      {2, "a\xF0\x9F\x98\x80" "b", "a"},
      {4, "\xE6\x9C\xBA\xE5\x9C\xBA\xE6\x9C\xBA\xE5\x9C\xBA\xE6\x9C\xBA", "\xE6\x9C\xBA\xE5\x9C\xBA\xE6\x9C\xBA\xE5\x9C\xBA"},
  };
  // With limit 2, "a" uses one unit and the next character needs two, which would make three, so
  // the cut falls before it and never splits a pair. With limit 3 both fit exactly. Limit 0 means
  // no limit. With limit 4, five one-unit characters keep four, although those take twelve bytes.
  for (const auto& c : cases) {
    field_->characterLimit = c.limit;
    field_->SetText(c.text);
    EXPECT_EQ(field_->text(), c.kept) << "limit " << c.limit;
    EXPECT_EQ(shown_->text, c.kept);
  }
  EXPECT_FALSE(hint_->enabled());
  field_->SetText("");
  EXPECT_TRUE(hint_->enabled()) << "the placeholder shows only while the field is empty";
}

TEST_F(InputFieldTest, ASelectedFieldTakesKeysUntilEnter) {
  auto& input = world().input();
  input.TapKey(Key::X);
  Run(1);
  EXPECT_EQ(field_->text(), "") << "keys do not type into a field that is not selected";

  Tap({100, 50});
  EXPECT_TRUE(field_->isFocused());
  input.TapKey(Key::G);
  input.TapKey(Key::A);
  Run(1);
  // A frame of its own for each further key gives each step its own entry in the log.
  input.TapKey(Key::Alpha7);
  Run(1);
  input.TapKey(Key::Backspace);
  Run(1);
  // Enter adds no "changed" entry, only "end" with the text as it stands.
  input.TapKey(Key::KeypadEnter);
  Run(1);
  EXPECT_FALSE(field_->isFocused());
  EXPECT_EQ(events_->currentSelectedGameObject(), nullptr);
  EXPECT_THAT(*log_, ElementsAre("changed:ag", "changed:ag7", "changed:ag", "end:ag"))
      << "keys of one frame type in key order";

  // The text survived the first edit, so B is added to "ag".
  Tap({100, 50});
  input.TapKey(Key::B);
  Run(1);
  Tap({900, 900});
  EXPECT_EQ(log_->back(), "end:agb") << "pressing elsewhere ends the edit";
}

}  // namespace
}  // namespace pel
