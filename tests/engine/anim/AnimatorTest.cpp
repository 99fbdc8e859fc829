/*
 * Plays a small table of states through the Animator and checks what ends a clip: time moves it to
 * its next state, loops it or switches its object off. The steps share one player and build on
 * each other, so their order matters.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

class AnimatorTest : public test::WorldTest {
 protected:
  Animator* MakePanelPlayer(GameObject* go) {
    auto* a = go->AddComponent<Animator>();
    // Each entry gives the name and length in seconds, then whether it loops, what happens at its
    // end and which state follows.
    a->states = {{"Idle", 0}, {"Show", 0.3f, false, ClipEndAction::None, "Idle"},
                 {"Hide", 0.3f, false, ClipEndAction::DeactivateObject, ""}, {"walk", 1, true}};
    a->transitions = {{"", "walk", "walk"}};
    a->defaultState = "Idle";
    return a;
  }
};

TEST_F(AnimatorTest, StatesPlayTriggersMoveAndClipsActAtTheirEnd) {
  GameObject* panel = GameObject::Create("Panel");
  Animator* a = MakePanelPlayer(panel);
  EXPECT_EQ(a->currentStateName(0), "Idle");
  a->Play("Show");
  EXPECT_EQ(a->currentStateName(0), "Show");
  // Fourteen frames of 0.02 s make 0.28 s, still inside the 0.3 s clip. The fifteenth reaches its
  // end.
  Run(14, 0.02);
  EXPECT_EQ(a->currentStateName(0), "Show");
  Run(1, 0.02);
  EXPECT_EQ(a->currentStateName(0), "Idle") << "Show goes on to Idle after 0.3 s";

  a->SetTrigger("walk");
  Run(1);
  EXPECT_TRUE(a->IsInState("walk"));
  Run(100);
  EXPECT_TRUE(a->IsInState("walk")) << "a looping clip never ends";

  a->Play("Hide");
  Run(15, 0.02);
  EXPECT_FALSE(panel->activeSelf()) << "the Hide clip deactivates its object at its end";
  panel->SetActive(true);
  EXPECT_EQ(a->currentStateName(0), "Idle") << "re-enabled players start over";
  // An unknown name must leave the current state as it is.
  a->Play("NoSuchState");
  EXPECT_EQ(a->currentStateName(0), "Idle");
}

}  // namespace
}  // namespace pel
