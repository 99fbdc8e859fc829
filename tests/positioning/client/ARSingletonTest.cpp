/*
 * Checks how the singleton template finds, creates and gives up its instance, using a small
 * component made for the purpose. Results are judged by the returned pointer and by log lines,
 * which a listener collects while the package's log is switched on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Debug.h"
#include "positioning/client/ARSingleton.h"
#include "positioning/engine/ARDebugBAR.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

class Probe : public ARSingleton<Probe> {};

class ARSingletonTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ARDebugBAR::gIsLog = true;  // as every front-end switches the package's log on
    // The listener captures the fixture, so it has to be removed before the fixture goes away.
    listener_ = Debug::AddListener([this](const std::string& m, const std::string&, LogType) { lines_.push_back(m); });
  }
  void TearDown() override {
    Debug::RemoveListener(listener_);
    ARDebugBAR::gIsLog = false;
    WorldTest::TearDown();
  }
  bool Logged(const std::string& text) const {
    for (const auto& line : lines_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  int listener_ = 0;
  std::vector<std::string> lines_;
};

// With nothing in the scene, the first call makes the holder, named after the full type, and the
// second call must return the same one.
TEST_F(ARSingletonTest, MakesOnePersistentHolderAndKeepsIt) {
  Probe* first = Probe::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject()->name(), "[singleton] pel::(anonymous namespace)::Probe");
  EXPECT_TRUE(first->gameObject()->persistent());
  EXPECT_EQ(Probe::Instance(), first);
  EXPECT_EQ(GameObject::FindObjectsOfType<Probe>().size(), 1u);
}

// The component added first wins; the second only causes the warning.
TEST_F(ARSingletonTest, TakesASceneComponentAndWarnsWhenThereAreTwo) {
  Probe* placed = GameObject::Create("A")->AddComponent<Probe>();
  GameObject::Create("B")->AddComponent<Probe>();
  EXPECT_EQ(Probe::Instance(), placed);
  EXPECT_TRUE(Logged("there should never be more than 1 singleton"));
}

TEST_F(ARSingletonTest, UsesAnExistingComponentAndAnotherOnceItIsDestroyed) {
  Probe* placed = GameObject::Create("Placed")->AddComponent<Probe>();
  EXPECT_EQ(Probe::Instance(), placed);
  EXPECT_TRUE(Logged("[Singleton] Using instance already created: Placed"));
  GameObject::Destroy(placed->gameObject());
  // The destruction is logged once a frame has run, and only then is a new instance asked for.
  Run(1);
  EXPECT_TRUE(Logged("is destroyed"));
  Probe* made = Probe::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->gameObject()->name(), "Placed");
}

// An instance exists before quitting, so the null afterwards comes from the quit and not from an
// empty scene.
TEST_F(ARSingletonTest, ReturnsNoneAfterTheApplicationQuits) {
  ASSERT_NE(Probe::Instance(), nullptr);
  world().application().Quit();
  EXPECT_EQ(Probe::Instance(), nullptr);
  EXPECT_TRUE(Logged("already destroyed on application quit"));
}

}  // namespace
}  // namespace pel
