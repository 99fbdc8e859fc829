/*
 * Loads a UI tree from JSON and checks three things: the template it becomes, an instance that
 * runs in the scene, and the refusal of faulty input. LoadUILayout builds the tree outside the
 * scene and asks the resolver for sprites and textures by name. GameObject::Instantiate then makes
 * a live copy, whose components must find their parts within that copy. A debug listener sorts the
 * messages, so a test can tell a tolerated fault, such as an unknown sprite name, from one that
 * yields no tree.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UILayout.h"
#include "tests/engine/ui/UITest.h"

namespace pel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The layout used by the first two tests. Component fields that name another object, such as
// "fillRect", "content" or "group", hold paths that start at the object with the component, so
// ".." is its parent. The tests depend on details here: "missing" is a sprite the resolver does
// not know, "Frame" shares its sprite with "BtnBack" but adds a border, the label takes no
// raycasts, and "Scroll View" starts inactive. Changing a name or number means changing the
// matching expectations.
const char* const kLayout = R"({
  "name": "UIRoot",
  "components": [{"kind": "EventSystem", "dragThreshold": 12}],
  "children": [{
    "name": "Canvas",
    "components": [{"kind": "Canvas", "scaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 2340],
                    "matchWidthOrHeight": 0, "sortingOrder": 3}],
    "children": [{
      "name": "UI",
      "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "children": [
        {"name": "MainPanel", "tag": "Panel",
         "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "components": [
           {"kind": "Animator", "defaultState": "Idle", "speed": 1,
            "states": [{"name": "Idle"},
                       {"name": "Show", "length": 0.3, "next": "Idle"},
                       {"name": "Hide", "length": 0.3, "endAction": "DeactivateObject"}],
            "transitions": [{"trigger": "close", "to": "Hide"}]}],
         "children": [
           {"name": "BtnBack",
            "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                     "anchoredPosition": [20, -20], "sizeDelta": [120, 80]},
            "components": [{"kind": "Image", "sprite": "back", "color": "#FF000080"},
                           {"kind": "Button", "interactable": true}],
            "children": [{"name": "Label",
                          "components": [{"kind": "Text", "text": "\u8fd4\u56de", "fontSize": 32,
                                          "alignment": "MiddleCenter", "color": [0, 0, 0],
                                          "raycastTarget": false}]}]},
           {"name": "SignalImage", "components": [{"kind": "Image", "sprite": "missing", "enabled": false}]},
           {"name": "Frame", "components": [{"kind": "Image", "sprite": "back", "type": "Sliced", "border": [4, 2, 4, 2]}]},
           {"name": "Guide", "scale": [1, -1, 1],
            "components": [{"kind": "RawImage", "texture": "guide", "uvRect": [0, 0, 0.5, 1]}]},
           {"name": "ToggleGroup",
            "components": [{"kind": "ToggleGroup", "allowSwitchOff": false}],
            "children": [{"name": "ToggleAll",
                          "components": [{"kind": "Image"},
                                         {"kind": "Toggle", "isOn": true, "group": "..",
                                          "graphic": "Background/Checkmark"}],
                          "children": [{"name": "Background", "children": [
                                         {"name": "Checkmark", "components": [{"kind": "Image"}]}]}]}]},
           {"name": "LoadSlider",
            "components": [{"kind": "Slider", "minValue": 0, "maxValue": 1, "value": 0.5,
                            "wholeNumbers": false, "direction": "LeftToRight", "fillRect": "Fill Area/Fill"}],
            "children": [{"name": "Fill Area", "children": [{"name": "Fill", "components": [{"kind": "Image"}]}]}]},
           {"name": "Scroll View", "active": false,
            "components": [{"kind": "ScrollRect", "horizontal": false, "content": "Viewport/Content",
                            "viewport": "Viewport"}],
            "children": [{"name": "Viewport", "components": [{"kind": "RectMask"}],
                          "children": [{"name": "Content"}]}]},
           {"name": "InputField",
            "components": [{"kind": "InputField", "characterLimit": 20, "text": "",
                            "textComponent": "Text", "placeholder": "Placeholder"}],
            "children": [{"name": "Text", "components": [{"kind": "Text"}]},
                         {"name": "Placeholder", "components": [{"kind": "Text", "text": "Search"}]}]}
         ]}
      ]
    }]
  }]
})";

// Holds the pictures the resolver hands out and the messages heard during a test. The pictures are
// members so that a test can check that a component received the very same object.
class UILayoutTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // Whatever is not an error goes into warnings_, so an expectation that warnings_ is empty also
    // rules out plain log messages.
    listener_ = Debug::AddListener([this](const std::string& m, const std::string&, LogType type) {
      (type == LogType::Error ? errors_ : warnings_).push_back(m);
    });
    // A null result is how the resolver reports an unknown name. The loader answers it with a
    // warning and leaves the picture unset.
    resolver_.sprite = [this](const std::string& name) { return name == "back" ? backSprite_ : nullptr; };
    resolver_.texture = [this](const std::string& name) { return name == "guide" ? guideTexture_ : nullptr; };
  }
  void TearDown() override {
    // The listener holds a pointer to this fixture, so it must be gone before the fixture is
    // destroyed.
    Debug::RemoveListener(listener_);
    UITest::TearDown();
  }
  // Finds a component by the path from the root. The result is null both when the path leads
  // nowhere and when the object there has no such component.
  template <class T>
  static T* Part(GameObject& root, const std::string& path) {
    Transform* t = root.transform().Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
  }

  std::shared_ptr<Texture> guideTexture_ = Texture::Solid(1000, 500, 0xFFFFFFFF, "guide");
  std::shared_ptr<Sprite> backSprite_ = Sprite::FromTexture(Texture::Solid(64, 48, 0xFF0000FF, "back"));
  UILayoutResolver resolver_;
  int listener_ = 0;
  std::vector<std::string> errors_, warnings_;
};

TEST_F(UILayoutTest, ALayoutBecomesATemplateWithItsComponentsAndSettings) {
  std::shared_ptr<GameObject> tree = LoadUILayout(kLayout, resolver_);
  ASSERT_NE(tree, nullptr) << (errors_.empty() ? "" : errors_.front());
  EXPECT_TRUE(errors_.empty());
  // The message gives the full path from the root, then the component's index counted from 0, then
  // its kind. It is the only one expected, so the rest of the layout must load without a word.
  EXPECT_THAT(warnings_, ElementsAre(HasSubstr("UIRoot/Canvas/UI/MainPanel/SignalImage component 0 (Image): no sprite named \"missing\"")));
  EXPECT_FALSE(tree->inScene());
  EXPECT_TRUE(world().roots().size() == 1) << "loading puts nothing in the scene (the event system is the fixture's)";

  const char* panel = "Canvas/UI/MainPanel";
  auto* canvas = Part<Canvas>(*tree, "Canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->sortingOrder, 3);
  EXPECT_EQ(tree->GetComponent<EventSystem>()->dragThreshold, 12) << "the root's own components";
  EXPECT_EQ(tree->transform().Find(panel)->gameObject()->tag(), "Panel");
  auto* back = Part<Image>(*tree, std::string(panel) + "/BtnBack");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->sprite, backSprite_);
  // The last two digits of "#FF000080" are the alpha: hexadecimal 80 is 128, out of 255.
  EXPECT_NEAR(back->color.w, 128 / 255.0f, 1e-6f);
  auto* label = Part<Text>(*tree, std::string(panel) + "/BtnBack/Label");
  EXPECT_EQ(label->text, "\xE8\xBF\x94\xE5\x9B\x9E");
  EXPECT_EQ(label->fontSize, 32);
  EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
  // The layout gives three numbers for this colour, so alpha is filled in as 1.
  EXPECT_EQ(label->color, Vec4(0, 0, 0, 1));
  EXPECT_FALSE(label->raycastTarget);
  EXPECT_EQ(back->type, Image::Type::Simple);
  auto* frame = Part<Image>(*tree, std::string(panel) + "/Frame");
  EXPECT_EQ(frame->type, Image::Type::Sliced);
  ASSERT_NE(frame->sprite, nullptr);
  // A border in the layout calls for a sprite of its own that shares the texture. Writing it into
  // the resolver's sprite would change each image that uses "back".
  EXPECT_EQ(frame->sprite->border, Vec4(4, 2, 4, 2));
  EXPECT_EQ(frame->sprite->texture, backSprite_->texture);
  EXPECT_EQ(backSprite_->border, Vec4(0, 0, 0, 0)) << "the shared sprite keeps no border of one layout";
  auto* signal = Part<Image>(*tree, std::string(panel) + "/SignalImage");
  EXPECT_EQ(signal->sprite, nullptr);
  EXPECT_FALSE(signal->enabled());
  auto* guide = Part<RawImage>(*tree, std::string(panel) + "/Guide");
  EXPECT_EQ(guide->texture, guideTexture_);
  EXPECT_EQ(guide->uvRect.width, 0.5f);
  EXPECT_EQ(guide->gameObject()->transform().localScale(), Vec3(1, -1, 1));
  auto* animator = Part<Animator>(*tree, panel);
  // The count must be right before the indexed checks below, which rely on the states keeping the
  // layout's order.
  ASSERT_EQ(animator->states.size(), 3u);
  EXPECT_EQ(animator->states[2].endAction, ClipEndAction::DeactivateObject);
  EXPECT_EQ(animator->states[1].next, "Idle");
  EXPECT_EQ(animator->transitions[0].to, "Hide");
  EXPECT_FLOAT_EQ(Part<Slider>(*tree, std::string(panel) + "/LoadSlider")->value(), 0.5f);
  // Being inactive does not hide an object from path lookup, and its components are set up like
  // the others.
  EXPECT_FALSE(tree->transform().Find(std::string(panel) + "/Scroll View")->gameObject()->activeSelf());
  EXPECT_FALSE(Part<ScrollRect>(*tree, std::string(panel) + "/Scroll View")->horizontal);
  EXPECT_EQ(Part<InputField>(*tree, std::string(panel) + "/InputField")->characterLimit, 20);
}

// The template stays as loaded while a copy is tapped, animated and changed. The checks compare
// the two, since a reference that still led into the template would move the wrong object.
TEST_F(UILayoutTest, AnInstanceRunsOnItsOwnParts) {
  std::shared_ptr<GameObject> tree = LoadUILayout(kLayout, resolver_);
  ASSERT_NE(tree, nullptr);
  GameObject* ui = GameObject::Instantiate(*tree);
  // The second copy has the same event system and the same button in the same place. Switching it
  // off leaves the first copy to receive the pointer.
  GameObject* second = GameObject::Instantiate(*tree);
  second->SetActive(false);
  GameObject& root = *ui;
  const std::string panel = "Canvas/UI/MainPanel";

  EXPECT_EQ(EventSystem::current(), root.GetComponent<EventSystem>())
      << "the newest event system still enabled takes the pointer";
  // Anchored to the top left with its pivot there, the button covers x 20 to 140 and y 2240 to
  // 2320, so the tap at (60, 2280) falls inside.
  auto* back = Part<RectTransform>(root, panel + "/BtnBack");
  EXPECT_EQ(back->worldRect().x, 20);
  EXPECT_EQ(back->worldRect().y, 2340 - 20 - 80);
  int clicks = 0;
  Part<Button>(root, panel + "/BtnBack")->onClick.AddListener([&clicks] { ++clicks; });
  Tap({60, 2280});
  EXPECT_EQ(clicks, 1) << "a tap on the back button's label (no raycast target) clicks the button";

  auto* slider = Part<Slider>(root, panel + "/LoadSlider");
  slider->SetValue(0.8f);
  EXPECT_FLOAT_EQ(Part<RectTransform>(root, panel + "/LoadSlider/Fill Area/Fill")->anchorMax.x, 0.8f);
  EXPECT_FLOAT_EQ(Part<RectTransform>(*tree, panel + "/LoadSlider/Fill Area/Fill")->anchorMax.x, 0.5f)
      << "the template's fill keeps the defaults of a new rectangle";
  // "isOn" was true in the layout, so the check mark shows without a tap.
  EXPECT_TRUE(Part<Image>(root, panel + "/ToggleGroup/ToggleAll/Background/Checkmark")->enabled());
  // The ".." path must lead to the group in this copy, not to the template's group.
  EXPECT_EQ(Part<Toggle>(root, panel + "/ToggleGroup/ToggleAll")->group(),
            Part<ToggleGroup>(root, panel + "/ToggleGroup"));
  // The field's text is empty, so its placeholder shows.
  EXPECT_TRUE(Part<Text>(root, panel + "/InputField/Placeholder")->enabled());

  auto* animator = Part<Animator>(root, panel);
  // The "close" trigger leads from Idle to Hide, whose end action switches the panel off. The
  // twenty frames must cover the clip's length of 0.3 for that to happen.
  animator->SetTrigger("close");
  Run(20);
  EXPECT_FALSE(root.transform().Find(panel)->gameObject()->activeSelf()) << "the authored Hide clip ran";
}

// Each case holds one fault and a piece of the message that must name it. Objects are named by
// their path, as in "A/B", components and states by an index from 0, and a child without a name by
// its place in the list, as in "child 1". Misspelt field names are refused rather than skipped,
// and so are paths that lead to nothing. 99999999999 is above 2147483647, the largest 32-bit int,
// and gets the same message as a number that is not whole.
TEST_F(UILayoutTest, AFaultyLayoutIsRefusedWholeWithOneLineNamingTheFault) {
  struct Case {
    const char* text;
    const char* named;
  };
  const Case cases[] = {
      {R"({"name": "A", )", "not JSON"},
      {R"([1, 2])", "the root: an object must be a JSON object"},
      {R"({"active": true})", "the root: an object needs a \"name\" text"},
      {R"({"name": "A", "children": [{"name": "B", "components": [{"kind": "Widget"}]}]})",
       "A/B component 0: unknown component kind \"Widget\""},
      {R"({"name": "A", "components": [{"kind": "Button", "interactable": "yes"}]})",
       "A component 0 (Button): \"interactable\" must be true or false"},
      {R"({"name": "A", "components": [{"kind": "Text", "fontSize": 12.5}]})", "\"fontSize\" must be a whole number"},
      {R"({"name": "A", "rect": {"sizeDelta": [100]}})", "A rect: \"sizeDelta\" must be [x, y]"},
      {R"({"name": "A", "rect": {"sizeDetla": [100, 100]}})", "A rect: unknown field \"sizeDetla\""},
      {R"({"name": "A", "actve": false})", "A: unknown field \"actve\""},
      {R"({"name": "A", "components": [{"kind": "Image", "color": "red"}]})", "\"color\" must be [r, g, b]"},
      {R"({"name": "A", "components": [{"kind": "Text", "alignment": "Centre"}]})",
       "\"alignment\" must be one of \"UpperLeft\""},
      {R"({"name": "A", "components": [{"kind": "Canvas", "sortingOrder": 99999999999}]})",
       "\"sortingOrder\" must be a whole number"},
      {R"({"name": "A", "components": [7]})", "A component 0: a component must be an object with a \"kind\" text"},
      {R"({"name": "A", "children": {"name": "B"}})", "A: \"children\" must be a list"},
      {R"({"name": "A", "children": [{"name": "B"}, {"active": true}]})", "A child 1: an object needs a \"name\" text"},
      {R"({"name": "A", "components": [{"kind": "Slider", "fillRect": "Fill Area/Fill"}]})",
       "A component 0 (Slider): \"fillRect\" path \"Fill Area/Fill\" leads to no rectangle"},
      {R"({"name": "A", "children": [{"name": "T", "components": [{"kind": "Toggle", "group": ".."}]}]})",
       "A/T component 0 (Toggle): \"group\" path \"..\" leads to no ToggleGroup"},
      {R"({"name": "A", "components": [{"kind": "Animator", "defaultState": "Idle", "states": [{"name": "Show"}]}]})",
       "\"defaultState\" names no state: \"Idle\""},
      {R"({"name": "A", "components": [{"kind": "Animator", "states": [{"name": "S", "lenght": 1}]}]})",
       "A component 0 (Animator) states[0]: unknown field \"lenght\""},
      {R"({"name": "A", "components": [{"kind": "Animator", "transitions": [{"trigger": "t", "to": "Nowhere"}]}]})",
       "a transition's \"to\" names no state: \"Nowhere\""},
  };
  for (const auto& c : cases) {
    // The listener keeps adding to both lists, so they are emptied to let the counts below cover
    // this case alone.
    errors_.clear();
    warnings_.clear();
    std::shared_ptr<GameObject> tree = LoadUILayout(c.text, resolver_);
    EXPECT_EQ(tree, nullptr) << c.text;
    // Stops here if nothing was logged, because the next checks read the first entry.
    ASSERT_EQ(errors_.size(), 1u) << c.text;
    EXPECT_THAT(errors_[0], HasSubstr("UI layout refused: ")) << c.text;
    EXPECT_THAT(errors_[0], HasSubstr(c.named)) << c.text;
    EXPECT_TRUE(warnings_.empty()) << c.text;
  }
  // The one root is the fixture's event system. A half-built tree left behind by a refused layout
  // would raise the count.
  EXPECT_EQ(world().roots().size(), 1u) << "nothing was put in the scene";
}

}  // namespace
}  // namespace pel
