// The scene-bound singleton base: it takes the scene's component, makes one that goes with the
// scene when there is none, and forgets it on Destroy().
#include <gtest/gtest.h>

#include "positioning/engine/ARSingleton_Des.h"
#include "tests/support/TestWorld.h"

namespace pel::test {
namespace {

class Probe : public ARSingleton_Des<Probe> {};

class ARSingletonDesTest : public WorldTest {};

TEST_F(ARSingletonDesTest, AMadeInstanceGoesWithItsSceneAndDestroyForgetsIt) {
  world().RegisterScene(0, "first", [] {});
  world().RegisterScene(1, "second", [] {});
  world().LoadScene(0);
  Run(1);
  Probe* made = Probe::Instance();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->gameObject()->name(), "[singleton] pel::test::(anonymous namespace)::Probe");
  EXPECT_EQ(Probe::Instance(), made);
  world().LoadScene(1);
  Run(1);
  EXPECT_EQ(GameObject::FindObjectOfType<Probe>(), nullptr) << "not kept across scene loads";

  Probe* a = GameObject::Create("a")->AddComponent<Probe>();
  Probe* b = GameObject::Create("b")->AddComponent<Probe>();
  EXPECT_EQ(Probe::Instance(), a) << "of two, the first found";
  a->gameObject()->SetActive(false);
  EXPECT_EQ(Probe::Instance(), a) << "kept until forgotten";
  Probe::Destroy();
  EXPECT_EQ(Probe::Instance(), b);
}

}  // namespace
}  // namespace pel::test
