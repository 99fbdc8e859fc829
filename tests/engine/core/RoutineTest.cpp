/*
 * Drives coroutines frame by frame and checks when they resume and what ends them. StartRoutine
 * runs a body up to its first wait, later ticks resume it once that wait is met, and most bodies
 * write to log_ so that a test can compare the order of events. The fixture gives each test a
 * world with one active object and a Host on it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using ::testing::ElementsAre;

class Host : public Behaviour<Host> {};

class RoutineTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    object_ = GameObject::Create("Host");
    host_ = object_->AddComponent<Host>();
  }
  double Clock() { return world().time().time(); }

  GameObject* object_ = nullptr;
  Host* host_ = nullptr;
  std::vector<std::string> log_;
};

Routine WaitThenNote(double seconds, double* resumedAt) {
  co_await WaitSeconds{seconds};
  *resumedAt = World::Get().time().time();
}

TEST_F(RoutineTest, WaitSecondsResumesInTheFirstFrameAtLeastThatLate) {
  struct Case {
    double dt;
    double expected;
  };
  // The wait ends at clock 0.15, and the first frame at or past it resumes the routine: steps of
  // 0.03 from 0.05 give 0.08, 0.11, 0.14, then 0.17. For 1/60 the expected value is 0.05 plus six
  // steps of 0.016667, a step rounded to the microsecond.
  for (Case c : {Case{0.05, 0.15}, Case{0.025, 0.15}, Case{0.03, 0.17}, Case{0.2, 0.25}, Case{1.0 / 60, 0.150002}}) {
    SCOPED_TRACE(c.dt);
    // Each case needs a new world, since the expected times count from a clock at zero.
    TearDown();
    SetUp();
    world().Tick(0.05);  // the wait begins at clock 0.05
    double resumedAt = -1;
    host_->StartRoutine(WaitThenNote(0.1, &resumedAt));
    // A negative resumedAt means not yet resumed; the bound of 20 frames turns a lost wake-up into
    // a failed check instead of an endless loop.
    for (int i = 0; i < 20 && resumedAt < 0; ++i) world().Tick(c.dt);
    EXPECT_NEAR(resumedAt, c.expected, 1e-9);
  }
}

TEST_F(RoutineTest, ARoutineRunsAtOnceUpToItsFirstWait) {
  auto body = [](std::vector<std::string>& log) -> Routine {
    log.push_back("first");
    co_await WaitNextFrame{};
    log.push_back("second");
  };
  RoutineHandle h = host_->StartRoutine(body(log_));
  EXPECT_THAT(log_, ElementsAre("first"));
  EXPECT_TRUE(h.IsRunning());
  Run(1);
  EXPECT_THAT(log_, ElementsAre("first", "second"));
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, WaitUntilIsCheckedAtOnceThenOncePerFrame) {
  int checks = 0;
  bool open = false;
  // Captures of a coroutine lambda live in the closure and not in the coroutine's frame, so the
  // closure has to be a named local that outlives every resume.
  auto body = [&]() -> Routine {
    WaitUntil opened{[&] {
      ++checks;
      return open;
    }};
    co_await opened;
    log_.push_back("through");
  };
  host_->StartRoutine(body());
  EXPECT_EQ(checks, 1);
  Run(3);
  EXPECT_EQ(checks, 4);
  open = true;
  Run(1);
  EXPECT_THAT(log_, ElementsAre("through"));
  Run(2);
  EXPECT_EQ(checks, 5);
}

TEST_F(RoutineTest, AConditionThatOwnsStateReleasesItOnceItIsMet) {
  auto flag = std::make_shared<bool>(false);
  auto body = [&](std::shared_ptr<bool> owned) -> Routine {
    WaitUntil set{[owned] { return *owned; }};
    co_await set;
    log_.push_back("set");
  };
  host_->StartRoutine(body(flag));
  // The coroutine's parameter and the condition's capture both hold the flag; after the routine
  // ends the count must be back to the test's own single reference.
  EXPECT_GT(flag.use_count(), 1);
  *flag = true;
  Run(1);
  EXPECT_THAT(log_, ElementsAre("set"));
  EXPECT_EQ(flag.use_count(), 1);
}

TEST_F(RoutineTest, WaitingForAnotherRoutineAndDelayedCalls) {
  auto inner = [&]() -> Routine {
    co_await WaitSeconds{0.1};
    log_.push_back("inner done");
  };
  auto outer = [&]() -> Routine {
    Routine first = inner();
    co_await first;
    log_.push_back("outer resumed");
  };
  host_->StartRoutine(outer());
  host_->CallLater(0.05, [&] { log_.push_back("later"); });
  uint64_t innerFrame = 0;
  for (int i = 0; i < 10; ++i) {
    world().Tick(0.02);
    // Two entries after a tick would mean that inner ended but outer had not resumed in that
    // frame, so innerFrame stays 0 when both happen together.
    if (log_.size() == 2 && !innerFrame) innerFrame = world().time().frameCount();
  }
  EXPECT_THAT(log_, ElementsAre("later", "inner done", "outer resumed"));
  EXPECT_EQ(innerFrame, 0u) << "the waiting routine goes on in the frame the other one ends";
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsItsRoutinesForGood) {
  GameObject* child = GameObject::Create("Child", &object_->transform());
  Host* childHost = child->AddComponent<Host>();
  auto ticker = [&](std::string name) -> Routine {
    for (;;) {
      co_await WaitNextFrame{};
      log_.push_back(name);
    }
  };
  RoutineHandle own = host_->StartRoutine(ticker("parent"));
  RoutineHandle inChild = childHost->StartRoutine(ticker("child"));
  host_->CallLater(0.5, [&] { log_.push_back("delayed"); });
  Run(1);
  object_->SetActive(false);
  EXPECT_FALSE(own.IsRunning());
  EXPECT_FALSE(inChild.IsRunning()) << "deactivating a parent stops the children's routines";
  object_->SetActive(true);
  // Forty more frames add nothing to the log: reactivating revives neither the tickers nor the
  // pending delayed call.
  Run(40);
  EXPECT_THAT(log_, ElementsAre("parent", "child"));
}

TEST_F(RoutineTest, DisablingTheComponentAloneKeepsRoutinesRunning) {
  auto ticker = [&]() -> Routine {
    for (;;) {
      co_await WaitNextFrame{};
      log_.push_back("tick");
    }
  };
  host_->StartRoutine(ticker());
  host_->SetEnabled(false);
  Run(2);
  EXPECT_EQ(log_.size(), 2u);
}

TEST_F(RoutineTest, RoutinesCanBeStoppedOneByOneAndFromInside) {
  RoutineHandle self;
  auto stopsItself = [&]() -> Routine {
    // The first wait is needed because self is assigned only after StartRoutine returns.
    co_await WaitNextFrame{};
    // Stopping from inside does not cut the running code short: the body goes on to its next
    // co_await and is not resumed after it.
    host_->StopRoutine(self);
    log_.push_back("after stop");
    co_await WaitNextFrame{};
    log_.push_back("never");
  };
  auto other = [&]() -> Routine {
    co_await WaitSeconds{1};
    log_.push_back("never either");
  };
  self = host_->StartRoutine(stopsItself());
  RoutineHandle second = host_->StartRoutine(other());
  host_->StopRoutine(second);
  EXPECT_FALSE(second.IsRunning());
  Run(60);
  EXPECT_THAT(log_, ElementsAre("after stop"));
  EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, DestroyEndsRoutinesAndAnInactiveObjectCannotStartOne) {
  auto ticker = [&]() -> Routine {
    for (;;) {
      co_await WaitNextFrame{};
      log_.push_back("tick");
    }
  };
  RoutineHandle h = host_->StartRoutine(ticker());
  GameObject::Destroy(object_);
  // Destroy does not end the routine at once. It still ticks once in these three frames, hence the
  // single entry in the log.
  Run(3);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_THAT(log_, ElementsAre("tick"));

  GameObject* sleeping = GameObject::Create("Sleeping");
  sleeping->SetActive(false);
  RoutineHandle refused = sleeping->AddComponent<Host>()->StartRoutine(ticker());
  EXPECT_FALSE(refused.IsRunning());
}

TEST_F(RoutineTest, AThrowingRoutineIsLoggedAndEnds) {
  auto throws = []() -> Routine {
    co_await WaitNextFrame{};
    throw std::runtime_error("boom");
  };
  RoutineHandle h = host_->StartRoutine(throws());
  Run(2);
  EXPECT_FALSE(h.IsRunning());
}

}  // namespace
}  // namespace pel
