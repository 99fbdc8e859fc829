/*
 * Gives a placed object its parent, local pose and name from one scene item; the name is the
 * trimmed description, which also labels props and list entries.
 */
#include "props/Placement.h"

#include "engine/text/Blank.h"

namespace pel {

void PlaceBySceneInfo(GameObject& placed, Transform& parent, const SceneListItem& item) {
  const SceneInfo& s = item.sceneInfo;
  Transform& t = placed.transform();
  t.SetParent(&parent, false);
  t.SetLocalEulerAngles({s.angleX, s.angleY, s.angleZ});
  t.SetLocalPosition({s.positionX, s.positionY, s.positionZ});
  t.SetLocalScale({s.sizeX, s.sizeY, s.sizeZ});
  placed.SetName(SceneItemName(item));
}

std::string SceneItemName(const SceneListItem& item) { return TrimBlanks(item.sceneInfo.sceneDesc); }

}  // namespace pel
