#pragma once
// Assets from the bundles packaged with the app: the UI root, the sample floor, UI images,
// UI templates and materials.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/ui/Sprite.h"

namespace pel {

class AssetBundle;

class LoadAssetBundleTool : public Behaviour<LoadAssetBundleTool> {
 public:
  /// The tool of the scene, or null.
  static LoadAssetBundleTool* Instance();

  /// The folder of the loose bundles; empty until SetPath.
  std::string _localPath;

  void Awake() override;
  void OnDestroy() override;
  void Start() override { LoadUI(); }
  void Init() { LoadUI(); }

  /// Sets `_localPath` for the platform (Windows editor, Android; others keep it) and logs it.
  void SetPath();
  /// The packaged bundle folder of the platform (empty where bundles go by bare name).
  static std::string PackagedBundleFolder();
  /// Builds the UI root from "ui.pelorin" (asset "uimgr"); null when the bundle is missing.
  GameObject* LoadUI();
  /// Instantiates the sample floor's "ground"; null when missing.
  GameObject* LoadGround();
  std::shared_ptr<Sprite> LoadUISprite(const std::string& spriteName);
  std::shared_ptr<GameObject> LoadUIPrefab(const std::string& prefabName);
  /// From "material.pelorin", which stays open.
  std::shared_ptr<Material> LoadMaterial(const std::string& materialName);

  bool GetMapDataModleByAirPortCode(const std::string& airPortCode);
  /// Creates the airport's folder under `_localPath` when missing; whether the file is there.
  /// Names that are not a single plain path element are refused (false, one log line).
  bool CheckExistsFile(const std::string& airPortCode, const std::string& fileName);

 private:
  /// `_localPath` as a file system path (without a "file://" prefix).
  std::string LocalFolder() const;
  std::shared_ptr<AssetBundle> materialBundle_;
};

}  // namespace pel
