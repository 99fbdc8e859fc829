/*
 * Checks a single toggle and a group in which one toggle stays on. Taps and setters change the
 * state, the check mark is enabled to match, and listeners add the toggle's name and new state to
 * the shared log. The order of that log shows how a group hands the on state from one toggle to
 * another.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tests/engine/ui/UITest.h"

namespace pel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ToggleTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    canvas_ = MakeCanvas("Canvas");
  }
  // Builds a toggle with its check mark two levels down. An empty groupPath leaves it on its own.
  Toggle* MakeToggle(const std::string& name, GameObject* parent, float x, const std::string& groupPath = {}) {
    GameObject* go = MakeBox(name, parent, {x, 0, 100, 100});
    GameObject* background = MakeBox("Background", go, {0, 0, 100, 100});
    MakeBox("Checkmark", background, {10, 10, 80, 80});
    auto* toggle = go->AddComponent<Toggle>();
    toggle->graphicPath = "Background/Checkmark";
    toggle->groupPath = groupPath;
    // The name is captured by value, because the listener outlives the caller's string.
    toggle->onValueChanged.AddListener([this, name](bool on) { log_->push_back(name + (on ? ".on" : ".off")); });
    return toggle;
  }
  GameObject* canvas_ = nullptr;
};

TEST_F(ToggleTest, ATapFlipsItAndTheCheckMarkFollows) {
  Toggle* toggle = MakeToggle("T", canvas_, 0);
  Graphic* check = toggle->graphic();
  ASSERT_NE(check, nullptr);
  Run(1);
  EXPECT_FALSE(check->enabled()) << "the check mark shows the state from the first frame";
  Tap({50, 50});
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(check->enabled());
  Tap({50, 50});
  // The toggle is already off, so this is not logged; the silent call below is not logged either,
  // yet the check mark must still appear.
  toggle->SetIsOn(false);
  toggle->SetIsOnWithoutNotify(true);
  EXPECT_THAT(*log_, ElementsAre("T.on", "T.off"));
  EXPECT_TRUE(check->enabled());
  toggle->interactable = false;
  Tap({50, 50});
  EXPECT_TRUE(toggle->isOn()) << "a toggle that is not interactable ignores taps";
}

TEST_F(ToggleTest, AGroupKeepsExactlyOneToggleOn) {
  GameObject* groupObject = MakeBox("ToggleGroup", canvas_, {0, 0, 1080, 100}, false);
  auto* group = groupObject->AddComponent<ToggleGroup>();
  // ".." leads from the toggle's own object to its parent, which holds the group.
  Toggle* all = MakeToggle("All", groupObject, 0, "..");
  Toggle* target = MakeToggle("Target", groupObject, 200, "..");
  MakeToggle("Loose", canvas_, 600);
  // Gives the group a known start, and clearing the log then drops what this call added.
  all->SetIsOn(true);
  log_->clear();

  Tap({250, 50});
  EXPECT_THAT(*log_, ElementsAre("All.off", "Target.on")) << "the others go off before the new one is heard";
  EXPECT_FALSE(all->graphic()->enabled());
  // Neither this tap nor the setter may switch off the only toggle that is on, and neither adds to
  // the log.
  Tap({250, 50});
  target->SetIsOn(false);
  EXPECT_TRUE(target->isOn()) << "the last toggle on stays on";
  Tap({650, 50});
  EXPECT_THAT(*log_, ElementsAre("All.off", "Target.on", "Loose.on")) << "a toggle outside the group stands alone";

  // The same tap that was refused before now leaves the group with nothing on.
  group->allowSwitchOff = true;
  Tap({250, 50});
  EXPECT_FALSE(target->isOn());
  EXPECT_FALSE(group->AnyTogglesOn());
  // Only the two toggles whose path leads here belong to the group, listed in the order they were
  // made.
  EXPECT_EQ(group->Toggles(), (std::vector<Toggle*>{all, target}));
}

}  // namespace
}  // namespace pel
