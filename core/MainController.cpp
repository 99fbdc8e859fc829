/*
 * Stores the chosen map and point ids in GlobalValues before it asks World for the scene, so the
 * ids are already set whenever the scene's builders run.
 */
#include "core/MainController.h"

#include "core/GlobalValues.h"
#include "engine/core/World.h"

namespace pel {

void MainController::EnterOneScene() { Enter(78, 19, 1); }
void MainController::EnterTwoScene() { Enter(78, 19, 2); }
void MainController::EnterThreeScene() { World::Get().LoadScene(3); }
void MainController::EnterForthScene() { Enter(88, 41, 1); }

void MainController::Enter(int mapId, int poiId, int scene) {
  GlobalValues::MapID = mapId;
  GlobalValues::PoiID = poiId;
  World::Get().LoadScene(scene);
}

}  // namespace pel
