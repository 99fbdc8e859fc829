/*
 * Checks how a JSON scenario becomes a list of steps. A table of bad scenarios is parsed first,
 * and each must give no steps and an error that names the step at fault; then one good scenario
 * must give all its steps, which are checked through their descriptions. Nothing is run here, so
 * the tests need no world and no backend.
 */
#include <gtest/gtest.h>

#include "apps/desktop/ScenarioSteps.h"

namespace pel::desktop {
namespace {

TEST(ScenarioStepsTest, MalformedStepsAreRefusedNamingTheStep) {
  struct Case {
    const char* json;
    // The start of the expected message, not always all of it: the last case stops at "tilt" where
    // the one before it spells out the range.
    const char* error;
  };
  for (const Case& c : {
           // Without a list there is no step to name, so this message carries no number.
           Case{R"({"wait": 1})", "a scenario is a JSON list of steps"},
           Case{R"([{"wait": 1}, {"jump": 2}])", "step 2: unknown step \"jump\""},
           Case{R"([{"wait": -1}])", "step 1: \"wait\" needs a number of seconds, 0 or more"},
           Case{R"([{"walkTo": [1]}])", "step 1: \"walkTo\" needs [x, z] in metres"},
           Case{R"([{"tap": ""}])", "step 1: \"tap\" needs a non-empty text"},
           Case{R"([{"turn": [90, 85]}])", "step 1: \"turn\" needs [heading, pitch] in degrees, the pitch from -80 to 80"},
           Case{R"([{"key": "F13"}])", "step 1: \"key\" needs a key name"},
           Case{R"([{"tapUI": ["A", 1]}])", "step 1: \"tapUI\" needs a UI path or a list of UI paths"},
           Case{R"([{"draw": [[0.2, 0.5], [300, 1200]]}])", "step 1: \"draw\" needs a list of two or more [x, y] points, fractions"},
           Case{R"([{"wait": 1, "tap": "x"}])", "step 1: a step is an object with one member"},
           Case{R"([{"play": "扫雷"}])", "step 1: \"play\" needs \"红包雨游戏\", \"拼图游戏\" or \"飞刀游戏\""},
           Case{R"([{"play": "飞刀游戏", "bot": "draw"}])", "step 1: \"play\" \"bot\" is \"win\" or \"lose\""},
           Case{R"([{"play": "飞刀游戏", "speed": 2}])", "step 1: \"play\" takes only \"bot\" besides"},
           Case{R"([{"navigate": "x", "source": "air"}])", "step 1: \"navigate\" takes only \"source\": \"graph\" or \"mesh\""},
           Case{R"([{"navigate": "x", "stop": true}])", "step 1: \"navigate\" takes only \"source\""},
           Case{R"([{"follow": true, "pitch": 85}])", "step 1: \"follow\" \"pitch\" is the phone's tilt down in degrees, from -80 to 80"},
           Case{R"([{"follow": true, "pitch": "down"}])", "step 1: \"follow\" \"pitch\" is the phone's tilt"},
       }) {
    std::string error;
    // The parsed value is dereferenced unchecked, so each text must be valid JSON; what is wrong
    // with it is the shape of a step.
    auto steps = ParseScenario(*JsonValue::Parse(c.json), error);
    // One bad step refuses the whole scenario: in the "jump" case the valid first step is dropped
    // as well.
    EXPECT_TRUE(steps.empty()) << c.json;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.json << ": " << error;
  }
  std::string error;
  auto steps = ParseScenario(*JsonValue::Parse(R"([{"wait": 0.5}, {"walkTo": [1, 2]}, {"tapUI": "A/B"},
                                                   {"key": "Escape"}, {"locate": false}, {"turn": [90, -10]},
                                                   {"play": "飞刀游戏", "bot": "lose"}, {"play": "拼图游戏"},
                                                   {"tapUI": ["A/B", "A/C"]}, {"follow": true, "pitch": -10}])"),
                             error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(steps.size(), 10u);
  // Messages count steps from 1 but the list counts from 0, so steps[8] is the ninth step, the one
  // with two UI paths.
  EXPECT_EQ(steps[8]->Describe(), "tap UI A/B or A/C");
  EXPECT_EQ(steps[1]->Describe(), "walk to (1, 2)");
  EXPECT_EQ(steps[5]->Describe(), "turn to heading 90, pitch -10");
  EXPECT_EQ(steps[6]->Describe(), "play 飞刀游戏 to lose");
  // This step gives no "bot", which shows that a game is played to win unless told otherwise.
  EXPECT_EQ(steps[7]->Describe(), "play 拼图游戏 to win");
}

}  // namespace
}  // namespace pel::desktop
