#pragma once
// The map content root: the instance of the downloaded floor model, with named sub-roots under
// which all AR content hangs. It survives scene changes.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"

namespace pel {

class ModleMapMgr : public Behaviour<ModleMapMgr> {
 public:
  Ref<GameObject> navigationTargetRoot;  // "TargetsRoot"
  Ref<GameObject> advertiseRoot;         // "AdvertiseRoot"
  Ref<GameObject> propsRoot;             // "PropsRoot"
  Ref<GameObject> groundRoot;            // "Planes"
  Ref<GameObject> videoRoot;             // "VideosRoot"
  Ref<GameObject> fxShaderRoot;          // "FxShaderRoot"
  Ref<GameObject> storeTitleRoot;        // "StoreTitleRoot"
  Ref<GameObject> gifRoot;               // "GifRoot"

  /// How the walkable surface is built from "Planes"; a scene setting.
  NavMeshSettings navMeshSettings;

  void Awake() override;
  /// Zero rotation, the sub-roots looked up, the navigation surface built from the planes (made
  /// the world's active mesh), a store behaviour on every child of "ShopsRoot".
  void Init();

 private:
  void BuildNavigationSurface();
};

}  // namespace pel
