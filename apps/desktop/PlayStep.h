#pragma once
// The scenario step that plays a mini-game: walk to its prop, tap it, start the game, let a
// scripted player play it to its end, and close the end panel.
#include <functional>
#include <memory>
#include <string>

#include "apps/desktop/ScenarioSteps.h"

namespace pel::desktop {

using StepMaker = std::function<std::unique_ptr<ScenarioStep>(std::string)>;

/// `walkTo`, `tap` and `tapUI` make the steps of those names. Each game played adds
/// {"name", "result" ("won"|"lost"), "seconds", "grants"} to the context's games.
std::unique_ptr<ScenarioStep> MakePlayStep(std::string gameName, bool win, const StepMaker& walkTo,
                                           const StepMaker& tap, StepMaker tapUI);

}  // namespace pel::desktop
