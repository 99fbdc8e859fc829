#pragma once
// The module's scenes by build number: 0 the main scene (application controller, scene
// selector, UI), 1 and 2 the AR scenes and 4 the desktop test scene, each a camera and the user's
// proxy carrying the navigation run.
#include <memory>
#include <string>

namespace pel {

/// What the embedding program sets on the application controller.
struct ModuleStart {
  /// Desktop test mode: nothing is exchanged with the host; the floor below loads at start.
  bool runAtWindow = false;
  /// A request envelope in JSON whose "header" is used in desktop test mode.
  std::string testData;
  std::string airPortCode = "SHA";
  std::string floor = "F2";
  /// GameMgr::placementSliceSeconds; a run in simulated time gives it no bound, so where the
  /// slices fall never depends on the machine.
  double placementSliceSeconds = 0.004;
};

class GameObject;

/// A destination: a volume 1 m across marking where a route ends, with its marker as first
/// child. It rises from the floor to 3 m, so that its middle is at the height a phone is held
/// and a run over the waypoint graph (which ends within 1 m of that middle) can arrive.
std::shared_ptr<GameObject> NavigationTargetTemplate();

/// The user's proxy body following `contentCamera`, with the navigation run: the route agent
/// under it, the drawn ribbon (at the world origin, shown during runs) and the guide character.
void BuildPlayer(GameObject& contentCamera);

/// Registers the scenes on the current world and the module's prop tags and panels.
void RegisterModuleScenes(const ModuleStart& start);

/// Name of the user's proxy in the desktop test scene; it carries the tag the proximity
/// triggers react to and follows the simulated phone.
inline constexpr const char* kPlayerObjectName = "Player";

}  // namespace pel
