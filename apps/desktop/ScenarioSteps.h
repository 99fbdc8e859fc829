#pragma once
// The steps of a scenario: what a person does with the phone, one JSON object per step. The
// table in ScenarioSteps.cpp is the one place steps are defined; --help and docs/ list it.
#include <memory>
#include <string>
#include <vector>

#include "engine/json/JsonValue.h"

namespace pel {
class World;
}

namespace pel::desktop {

class SimulatedUser;
class Timeline;

/// What a step may use while it runs.
struct ScenarioContext {
  World& world;
  SimulatedUser& user;
  /// The simulated phone tracks (and so is positioned) while set.
  bool& locating;
  /// The games played so far, for the report.
  JsonValue& games;
  /// Where a step notes what happened; may be null.
  Timeline* timeline = nullptr;
};

enum class StepState { Running, Done, Failed };

class ScenarioStep {
 public:
  virtual ~ScenarioStep() = default;
  /// The step as the timeline shows it.
  virtual std::string Describe() const = 0;
  /// Called once per frame after the frame ran, until it returns Done or Failed (then with
  /// `error` set to one line saying why).
  virtual StepState Advance(ScenarioContext& context, std::string& error) = 0;
};

/// The steps of a scenario file (a JSON list of step objects); empty with `error` set when the
/// file cannot be read or a step is unknown or malformed (the error names the step's index).
std::vector<std::unique_ptr<ScenarioStep>> LoadScenario(const std::string& path, std::string& error);
std::vector<std::unique_ptr<ScenarioStep>> ParseScenario(const JsonValue& steps, std::string& error);

/// One line per step kind: its form and what it does.
std::string ScenarioStepTable();

}  // namespace pel::desktop
