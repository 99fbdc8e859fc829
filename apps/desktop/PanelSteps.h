#pragma once
// Scenario steps for the store card and the drawing panel: looking at a shop, drawing a stroke
// with the mouse, taking a screenshot through the drawing panel's photo button.
#include <memory>
#include <string>
#include <vector>

#include "apps/desktop/ScenarioSteps.h"
#include "engine/math/Math.h"

namespace pel::desktop {

/// Faces the object `name` and keeps looking at it for `seconds`.
std::unique_ptr<ScenarioStep> MakeLookStep(std::string name, double seconds);
/// Presses the mouse at the first screen point, moves it through the others one a frame and
/// lets go at the last.
std::unique_ptr<ScenarioStep> MakeDrawStep(std::vector<Vec2> points);
/// Taps the drawing panel's photo button (with a renderer attached for the capture) and waits
/// until the screenshot is written; fails after 5 s without one.
std::unique_ptr<ScenarioStep> MakePhotoStep();

}  // namespace pel::desktop
