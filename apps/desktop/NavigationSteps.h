#pragma once
// Scenario steps of a navigation run: start one to a destination the way the target list's
// button does, and follow the drawn ribbon until the run ends.
#include <memory>
#include <string>

#include "apps/desktop/ScenarioSteps.h"

namespace pel::desktop {

std::unique_ptr<ScenarioStep> MakeNavigateStep(std::string targetName);
std::unique_ptr<ScenarioStep> MakeFollowStep();

}  // namespace pel::desktop
