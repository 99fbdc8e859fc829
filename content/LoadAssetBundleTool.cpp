/*
 * Loads assets from bundle files and hands them out as live objects or as shared templates. The
 * component registers itself in Awake, and Start builds the UI root. Most loaders open a bundle,
 * take one asset and close the bundle again; the material bundle is kept open in a member until
 * OnDestroy. The sprite, template and material loaders and the airport file check build their
 * paths from `_localPath`, so SetPath has to run before them. Debug::LogError also reports plain
 * progress here, so a line in the error log does not by itself mean a failure.
 */
#include "content/LoadAssetBundleTool.h"

#include <filesystem>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/ui/UILayoutAssets.h"
// The packaged UI bundle holds the UI root, which this tool initialises.
#include "ui/UIMgr.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

Ref<LoadAssetBundleTool>& InstanceSlot() {
  static Ref<LoadAssetBundleTool> instance;
  return instance;
}

const Application& App() { return World::Get().application(); }

/// One plain name: not empty, no separators, no "." or "..", no control characters.
bool PlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == '/' || c == '\\') return false;
  }
  return true;
}

}  // namespace

LoadAssetBundleTool* LoadAssetBundleTool::Instance() { return InstanceSlot().Get(); }

// The newest tool takes the slot, replacing an earlier one.
void LoadAssetBundleTool::Awake() { InstanceSlot() = Ref<LoadAssetBundleTool>(this); }

void LoadAssetBundleTool::OnDestroy() {
  // Clears the slot only while it still holds this tool, so destroying an older one does not
  // unregister its successor.
  if (InstanceSlot().Get() == this) InstanceSlot().Reset();
  if (materialBundle_) materialBundle_->Unload(false);
}

void LoadAssetBundleTool::SetPath() {
  switch (App().platform()) {
    case RuntimePlatform::WindowsEditor: _localPath = App().persistentDataPath() + "/AssetBundle/"; break;
    case RuntimePlatform::Android: _localPath = "file://" + App().persistentDataPath() + "/AssetBundle/"; break;
    default: break;
  }
  Debug::LogError(_localPath);
}

std::string LoadAssetBundleTool::PackagedBundleFolder() {
  switch (App().platform()) {
    case RuntimePlatform::Android: return "jar:file://" + App().dataPath() + "!/assets/AssetBundle/";
    case RuntimePlatform::IPhonePlayer: Debug::LogError("Iphone"); return {};
    // The desktop players keep their packaged bundles where the Windows editor does.
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::OSXPlayer:
    case RuntimePlatform::LinuxPlayer: return App().dataPath() + "/AssetBundle/";
    default: return {};
  }
}

std::string LoadAssetBundleTool::LocalFolder() const {
  const std::string prefix = "file://";
  return _localPath.rfind(prefix, 0) == 0 ? _localPath.substr(prefix.size()) : _localPath;
}

GameObject* LoadAssetBundleTool::LoadUI() {
  RegisterUILayoutAssets();
  auto bundle = AssetBundle::LoadFromPackagedPath(PackagedBundleFolder() + "ui.pelorin");
  std::shared_ptr<GameObject> prefab = bundle ? bundle->LoadAsset("uimgr") : nullptr;
  if (!prefab) {
    if (bundle) bundle->Unload(false);
    Debug::LogError("加载失败！");
    return nullptr;
  }
  GameObject* root = GameObject::Instantiate(*prefab);
  // Passing false closes the bundle but leaves what was loaded from it alive, which the new UI
  // root depends on.
  bundle->Unload(false);
  // A UIMgr already on the prefab is reused; otherwise one is added. Init runs in both cases.
  UIMgr* ui = root->GetComponent<UIMgr>();
  (ui ? ui : root->AddComponent<UIMgr>())->Init();
  Debug::LogError("UI成功读取");
  return root;
}

GameObject* LoadAssetBundleTool::LoadGround() {
  auto bundle = AssetBundle::LoadFromFile(App().dataPath() + "/AssetBundle/sha_10000053_39/armap.pelorin");
  std::shared_ptr<GameObject> prefab = bundle ? bundle->LoadAsset("ground") : nullptr;
  if (!prefab) {
    if (bundle) bundle->Unload(false);
    Debug::LogError("加载地图失败！");
    return nullptr;
  }
  GameObject* map = GameObject::Instantiate(*prefab);
  bundle->Unload(false);
  Debug::LogError("prefab:" + prefab->name());
  Debug::LogError("map:" + map->name());
  Debug::LogError("地形成功读取");
  return map;
}

std::shared_ptr<Sprite> LoadAssetBundleTool::LoadUISprite(const std::string& spriteName) {
  Debug::LogError(spriteName);
  auto bundle = AssetBundle::LoadFromFile(_localPath + "uisprite.pelorin");
  std::shared_ptr<Texture> texture = bundle ? bundle->LoadTexture(spriteName) : nullptr;
  // Closed before the texture is checked, so success and failure both release the bundle. The
  // shared pointer keeps the texture for the sprite.
  if (bundle) bundle->Unload(false);
  if (!texture) {
    Debug::LogError("图片加载失败！");
    return nullptr;
  }
  Debug::LogError("图片成功读取");
  return Sprite::FromTexture(texture);
}

std::shared_ptr<GameObject> LoadAssetBundleTool::LoadUIPrefab(const std::string& prefabName) {
  Debug::LogError(prefabName);
  auto bundle = AssetBundle::LoadFromFile(_localPath + "uiprefab.pelorin");
  std::shared_ptr<GameObject> prefab = bundle ? bundle->LoadAsset(prefabName) : nullptr;
  if (bundle) bundle->Unload(false);
  if (!prefab) {
    Debug::LogError("uiprefab加载失败！");
    return nullptr;
  }
  Debug::LogError("uiprefab成功读取");
  return prefab;
}

std::shared_ptr<Material> LoadAssetBundleTool::LoadMaterial(const std::string& materialName) {
  // Opened on first use and again if something else has closed it, as
  // AssetBundle::UnloadAllAssetBundles can. A failed open leaves the member null, so the next call
  // tries again.
  if (!materialBundle_ || !materialBundle_->isLoaded()) materialBundle_ = AssetBundle::LoadFromFile(_localPath + "material.pelorin");
  std::shared_ptr<Material> material = materialBundle_ ? materialBundle_->LoadMaterial(materialName) : nullptr;
  if (!material) {
    Debug::LogError("材质加载失败！");
    return nullptr;
  }
  Debug::LogError("材质成功读取");
  return material;
}

bool LoadAssetBundleTool::GetMapDataModleByAirPortCode(const std::string& airPortCode) {
  // The file has the same name as its folder: code "ABC" looks for "ABC/ABC".
  return CheckExistsFile(airPortCode, airPortCode);
}

bool LoadAssetBundleTool::CheckExistsFile(const std::string& airPortCode, const std::string& fileName) {
  // Refused before any path is built, so a name such as ".." cannot lead folder creation outside
  // the local folder.
  if (!PlainName(airPortCode) || !PlainName(fileName)) {
    Debug::LogError("refused airport file name: " + airPortCode + "/" + fileName);
    return false;
  }
  std::error_code ec;
  fs::path folder = fs::path(LocalFolder() + "/" + airPortCode);
  // The folder stays behind even when the answer is false. Errors go to `ec` instead of being
  // thrown, so a folder that cannot be created simply ends as a missing file.
  if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
  return fs::exists(folder / fileName, ec);
}

}  // namespace pel
