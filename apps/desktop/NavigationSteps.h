#pragma once
// Scenario steps of a navigation run: start one to a destination through the content panel (or
// over the waypoint graph), follow the drawn ribbon until the run ends, press the stop button.
#include <memory>
#include <string>

#include "apps/desktop/ScenarioSteps.h"

namespace pel::desktop {

std::unique_ptr<ScenarioStep> MakeNavigateStep(std::string targetName, bool overGraph = false);
/// Degrees the phone is tilted down while following, unless the step says otherwise.
inline constexpr float kFollowPitch = 30;

std::unique_ptr<ScenarioStep> MakeFollowStep(float pitch = kFollowPitch);
std::unique_ptr<ScenarioStep> MakeStopStep();

}  // namespace pel::desktop
