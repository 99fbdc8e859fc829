/*
 * Drives the event system with simulated touches and mouse input and checks which objects get
 * presses, clicks, drags and the selection. Input is set on world().input() and handled when Run
 * steps a frame, so a Run after a step gives that step a frame of its own. Buttons count clicks
 * through listeners, while a PointerRecorder writes name, event and position to the shared log_,
 * which shows the order of events as well as their targets.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UITest.h"

namespace pel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class EventSystemTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    canvas_ = MakeCanvas("Canvas");
  }
  Button* MakeButton(const std::string& name, Rect r, int* clicks) {
    GameObject* go = MakeBox(name, canvas_, r);
    auto* button = go->AddComponent<Button>();
    // The listener keeps the pointer, so the counter has to outlive the button's last click.
    button->onClick.AddListener([clicks] { ++*clicks; });
    return button;
  }
  GameObject* canvas_ = nullptr;
};

TEST_F(EventSystemTest, AClickIsAPressAndReleaseOnTheSameElement) {
  int a = 0, b = 0;
  MakeButton("A", {0, 0, 100, 100}, &a);
  MakeButton("B", {200, 0, 100, 100}, &b);

  Tap({50, 50});
  EXPECT_EQ(a, 1);

  world().input().TouchDown(0, {50, 50});
  Run(1);
  world().input().TouchMove(0, {250, 50});
  Run(1);
  world().input().TouchUp(0, {250, 50});
  Run(1);
  EXPECT_EQ(a, 1) << "released elsewhere: no click";
  EXPECT_EQ(b, 0) << "pressed elsewhere: no click";

  world().input().TouchDown(0, {50, 50});
  Run(1);
  world().input().TouchMove(0, {250, 50});
  Run(1);
  world().input().TouchMove(0, {60, 60});
  Run(1);
  world().input().TouchUp(0, {60, 60});
  Run(1);
  EXPECT_EQ(a, 2) << "leaving and coming back before the release still clicks";

  world().input().MouseDown(0, {250, 50});
  world().input().MouseUp(0, {250, 50});
  Run(1);
  EXPECT_EQ(b, 1) << "a mouse press and release within one frame clicks";
}

TEST_F(EventSystemTest, EventsGoToTheNearestAncestorThatHandlesThem) {
  int clicks = 0;
  Button* button = MakeButton("Button", {0, 0, 300, 100}, &clicks);
  // The tap at (20, 20) lands on Label, which starts at (10, 10); with no click handler there, the
  // event goes up to the button.
  MakeBox("Label", button->gameObject(), {10, 10, 100, 50}, false)->AddComponent<Text>();
  Tap({20, 20});
  EXPECT_EQ(clicks, 1) << "a tap on the button's label clicks the button";
  EXPECT_EQ(events_->currentSelectedGameObject(), button->gameObject());

  // Cover is a later sibling of the button and fills y = 0 to 50, so it is hit first and the
  // button below gets nothing.
  MakeBox("Cover", canvas_, {0, 0, 1080, 50});
  Tap({20, 20});
  EXPECT_EQ(clicks, 1) << "a graphic drawn above catches the tap even without handlers";
  EXPECT_EQ(events_->currentSelectedGameObject(), nullptr) << "a press on no selectable clears the selection";
}

TEST_F(EventSystemTest, AButtonThatIsNotInteractableIgnoresTaps) {
  int clicks = 0;
  Button* button = MakeButton("Button", {0, 0, 100, 100}, &clicks);
  button->interactable = false;
  Tap({50, 50});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(events_->currentSelectedGameObject(), nullptr) << "and is not selected";

  button->interactable = true;
  button->SetEnabled(false);
  Tap({50, 50});
  EXPECT_EQ(clicks, 0) << "nor does a disabled one";

  button->SetEnabled(true);
  button->onClick.AddListener([] { throw std::runtime_error("listener fails"); });
  // The counter is at 0 here: the first listener adds 1, the second throws, the third adds 10.
  button->onClick.AddListener([&clicks] { clicks += 10; });
  Tap({50, 50});
  EXPECT_EQ(clicks, 11) << "a listener that throws does not stop the others";
}

TEST_F(EventSystemTest, APressBecomesADragPastTheThreshold) {
  GameObject* piece = MakeBox("Piece", canvas_, {0, 0, 200, 200});
  piece->AddComponent<test::PointerRecorder>(log_, "piece");
  auto& input = world().input();
  input.TouchDown(0, {100, 100});
  Run(1);
  input.TouchMove(0, {106, 100});
  Run(1);
  EXPECT_THAT(*log_, ElementsAre("piece.down@100,100")) << "6 px is below the 10 px threshold";
  // The distance counts from the press, 12 px away, and not from the last move, which was 6 px
  // back.
  input.TouchMove(0, {112, 100});
  Run(1);
  input.TouchMove(0, {400, 500});
  // The second frame brings no movement and so must add no drag event.
  Run(2);
  input.TouchUp(0, {400, 500});
  Run(1);
  // (400, 500) is outside the 200 x 200 piece, yet the drag and its end still go to the piece it
  // began on.
  EXPECT_THAT(*log_, ElementsAre("piece.down@100,100", "piece.beginDrag@112,100", "piece.drag@112,100",
                                 "piece.drag@400,500", "piece.up@400,500", "piece.endDrag@400,500"))
      << "no drag events while the pointer holds still; no click when released away from it";

  log_->clear();
  input.TouchDown(0, {100, 100});
  Run(1);
  input.TouchMove(0, {150, 100});
  Run(1);
  input.TouchUp(0, {150, 100});
  Run(1);
  // The release at x = 150 is still on the piece, and the click comes between up and endDrag.
  EXPECT_THAT(*log_, ElementsAre("piece.down@100,100", "piece.beginDrag@150,100", "piece.drag@150,100",
                                 "piece.up@150,100", "piece.click@150,100", "piece.endDrag@150,100"))
      << "an object that is pressed and dragged itself is still clicked when released over it";
}

TEST_F(EventSystemTest, DraggingAnotherObjectCancelsThePress) {
  GameObject* list = MakeBox("List", canvas_, {0, 0, 1080, 1000}, false);
  list->AddComponent<test::PointerRecorder>(log_, "list");
  int clicks = 0;
  GameObject* row = MakeBox("Row", list, {0, 0, 1080, 200});
  row->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });

  auto& input = world().input();
  input.TouchDown(0, {500, 100});
  Run(1);
  // 60 px is past the threshold, and the drag goes up to List, since Row does not handle drags.
  // The dragged object is not the one to be clicked, so the click is given up even though the
  // pointer is back on Row at the release.
  input.TouchMove(0, {500, 160});
  Run(1);
  input.TouchMove(0, {500, 100});
  Run(1);
  input.TouchUp(0, {500, 100});
  Run(1);
  EXPECT_EQ(clicks, 0) << "the row does not click after the list was dragged";
  EXPECT_THAT(*log_, ElementsAre("list.down@500,100", "list.beginDrag@500,160", "list.drag@500,160",
                                 "list.drag@500,100", "list.up@500,100", "list.endDrag@500,100"));
}

TEST_F(EventSystemTest, PointerOverTellsWhetherARaycastTargetIsUnderThePointer) {
  GameObject* box = MakeBox("Box", canvas_, {0, 0, 100, 100});
  auto& input = world().input();
  input.MoveMouse({50, 50});
  Run(1);
  EXPECT_TRUE(events_->IsPointerOverGameObject());
  input.MoveMouse({500, 500});
  Run(1);
  EXPECT_FALSE(events_->IsPointerOverGameObject());
  input.TouchDown(0, {50, 50});
  Run(1);
  EXPECT_TRUE(events_->IsPointerOverGameObject()) << "the first touch drives the pointer";
  // No frame runs before the next check, so the answer has to follow the flag at once.
  box->GetComponent<Image>()->raycastTarget = false;
  EXPECT_FALSE(events_->IsPointerOverGameObject());
  EXPECT_EQ(EventSystem::current(), events_);
  events_->SetEnabled(false);
  EXPECT_EQ(EventSystem::current(), nullptr);
}

}  // namespace
}  // namespace pel
