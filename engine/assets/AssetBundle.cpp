/*
 * Opens bundles, checks them and hands out their assets by name. Every way of loading ends in
 * Open, which accepts a bundle only when its manifest is sound and each listed member exists, then
 * enters it in the current world's list. The typed loaders look the entry up through Expect, read
 * its member from the archive and cache the result under the manifest's spelling of the name. A
 * non-null `archive_` is what marks a bundle as loaded; Unload resets it, empties the caches and
 * takes the bundle off the list.
 */
#include "engine/assets/AssetBundle.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/assets/GltfModel.h"
#include "engine/assets/ImageConversion.h"
#include "engine/assets/ZipArchive.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace pel {
namespace {

/// The bundles a world has open; released with the world.
struct LoadedBundles {
  explicit LoadedBundles(World&) {}
  std::vector<std::shared_ptr<AssetBundle>> bundles;
};

// The map is built on first use, so a kind can be registered during static initialisation in
// whatever order the sources run. It is shared by all bundles and outlives any world.
std::map<std::string, AssetBundle::TemplateBuilder>& TemplateKinds() {
  static std::map<std::string, AssetBundle::TemplateBuilder> kinds;
  return kinds;
}

bool SameName(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal would otherwise read past the end of a shorter
  // `b`. The characters are taken as unsigned because std::tolower is undefined for negative
  // values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::string StripFileScheme(const std::string& path) { return path.rfind("file://", 0) == 0 ? path.substr(7) : path; }

std::shared_ptr<AssetBundle> Refuse(const std::string& source, const std::string& why, std::string* reason = nullptr) {
  Debug::LogError("asset bundle " + source + " refused: " + why);
  if (reason) *reason = why;
  return nullptr;
}

/// Logs `line` and gives nothing, with `reason` told why.
std::shared_ptr<GameObject> NoAsset(const std::string& line, const std::string& why, std::string* reason) {
  Debug::LogError(line);
  if (reason) *reason = why;
  return nullptr;
}

}  // namespace

// Defined here, where ZipReader is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
AssetBundle::~AssetBundle() = default;

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::string* why) {
  std::string local = StripFileScheme(path);
  std::string error;
  auto archive = ZipReader::OpenFile(local, &error);
  if (!archive) return Refuse(local, error, why);
  return Open(std::move(archive), local, why);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes) {
  std::string error;
  auto archive = ZipReader::OpenMemory(std::move(bytes), &error);
  if (!archive) return Refuse("in memory", error);
  return Open(std::move(archive), "");
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromPackagedPath(const std::string& path) {
  const std::string scheme = "jar:file://";
  size_t bang = path.find("!/");
  if (path.rfind(scheme, 0) != 0 || bang == std::string::npos) return LoadFromFile(path);
  std::string package = path.substr(scheme.size(), bang - scheme.size());
  std::string inner = path.substr(bang + 2);
  if (std::filesystem::is_directory(package)) return LoadFromFile(package + "/" + inner);
  std::string error;
  auto outer = ZipReader::OpenFile(package, &error);
  std::string bytes;
  if (!outer || !outer->Read(inner, bytes, &error)) return Refuse(path, error);
  // The inner bundle is read whole into memory and its reader takes over the bytes, so the outer
  // package can be closed on return.
  auto archive = ZipReader::OpenMemory(std::move(bytes), &error);
  if (!archive) return Refuse(path, error);
  return Open(std::move(archive), path);
}

std::shared_ptr<AssetBundle> AssetBundle::Open(std::unique_ptr<ZipReader> archive, const std::string& source,
                                               std::string* why) {
  std::string where = source.empty() ? "in memory" : source;
  std::string error;
  std::optional<BundleManifest> manifest = ReadManifest(*archive, error);
  if (!manifest) return Refuse(where, error, why);
  std::vector<std::string> problems = CheckManifest(*manifest);
  for (const auto& asset : manifest->assets) {
    // Members are looked up only while no problem is known, since just the first problem is
    // reported.
    if (problems.empty() && !archive->Has(asset.path)) problems.push_back("asset \"" + asset.name + "\" names a missing member \"" + asset.path + "\"");
  }
  if (!problems.empty()) return Refuse(where, problems.front(), why);
  // The constructor is private, so std::make_shared cannot be used here.
  std::shared_ptr<AssetBundle> bundle(new AssetBundle());
  bundle->source_ = where;
  // The name has to be taken before the manifest is moved away on the next line. A nameless
  // manifest in "/data/tour.pelorin" gives "tour.pelorin".
  bundle->name_ = !manifest->name.empty() ? manifest->name : std::filesystem::path(source).filename().string();
  bundle->manifest_ = std::move(*manifest);
  bundle->archive_ = std::move(archive);
  // The list holds a strong reference, so a bundle stays loaded after its caller drops it, until
  // Unload or the end of the world. Without a world the caller is the only owner.
  if (World::Exists()) World::Get().Service<LoadedBundles>().bundles.push_back(bundle);
  return bundle;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
  if (!World::Exists()) return {};
  return World::Get().Service<LoadedBundles>().bundles;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllLoadedObjects) {
  // The loop runs over a returned copy of the list. Unload erases from the real one, which would
  // break iteration over it, and the copy also keeps each bundle alive during its own Unload.
  for (const auto& bundle : GetAllLoadedAssetBundles()) bundle->Unload(unloadAllLoadedObjects);
}

void AssetBundle::RegisterTemplateKind(const std::string& kind, TemplateBuilder builder) {
  // A second registration of a kind replaces the first. A builder for "model" would not be called,
  // as LoadAsset handles that kind itself.
  TemplateKinds()[kind] = std::move(builder);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (const auto& asset : manifest_.assets) names.push_back(asset.name);
  return names;
}

const BundleAsset* AssetBundle::FindAsset(const std::string& name) const {
  for (const auto& asset : manifest_.assets) {
    // The pointer leads into `manifest_`, which stays as Open set it, so it remains good for the
    // bundle's life, even after Unload.
    if (SameName(asset.name, name)) return &asset;
  }
  return nullptr;
}

bool AssetBundle::ReadMember(const std::string& path, std::string& out) const {
  return archive_ && archive_->Has(path) && archive_->Read(path, out);
}

// Finds the entry for a loader and logs the reason when it cannot. A null `kind` accepts every
// kind; otherwise a mismatch gives null. Callers may use `archive_` unchecked after a non-null
// result, because an unloaded bundle is turned away first.
const BundleAsset* AssetBundle::Expect(const std::string& name, const char* kind) {
  if (!archive_) {
    Debug::LogError("asset " + name + " asked of the unloaded bundle " + name_);
    return nullptr;
  }
  const BundleAsset* asset = FindAsset(name);
  if (!asset) {
    Debug::LogError("bundle " + name_ + " has no asset " + name);
  } else if (kind && asset->kind != kind) {
    Debug::LogError("asset " + name + " of bundle " + name_ + " is a " + asset->kind + ", not a " + kind);
    return nullptr;
  }
  return asset;
}

std::shared_ptr<GameObject> AssetBundle::LoadAsset(const std::string& name, std::string* why) {
  const BundleAsset* asset = Expect(name, nullptr);
  if (!asset) {
    if (why) *why = "the bundle has no asset \"" + name + "\"";
    return nullptr;
  }
  // Keyed by the manifest's spelling, so asking for "Chair" and then "chair" gives the same
  // template.
  if (auto it = templates_.find(asset->name); it != templates_.end()) return it->second;
  auto builder = TemplateKinds().find(asset->kind);
  const std::string what = "asset " + asset->name + " of bundle " + name_;
  if (asset->kind != kAssetModel && builder == TemplateKinds().end()) {
    return NoAsset(what + " is a " + asset->kind + ", not an object", "its asset is a " + asset->kind + ", not an object", why);
  }
  std::string bytes, error;
  if (!archive_->Read(asset->path, bytes, &error)) return NoAsset(what + " does not read: " + error, error, why);
  std::shared_ptr<GameObject> made;
  if (asset->kind == kAssetModel) {
    // The callback lets the model loader fetch further members of this archive by path.
    made = LoadModelTemplate(bytes, asset->name, [this](const std::string& path, std::string& out) { return ReadMember(path, out); }, &error);
  } else {
    made = builder->second(bytes, asset->name, *this, error);
  }
  if (!made) return NoAsset(what + " refused: " + error, error, why);
  // Only a success is stored, so a refused asset is read and logged again at the next request.
  templates_[asset->name] = made;
  return made;
}

std::shared_ptr<Texture> AssetBundle::LoadTexture(const std::string& name) {
  const BundleAsset* asset = Expect(name, kAssetTexture);
  if (!asset) return nullptr;
  if (auto it = textures_.find(asset->name); it != textures_.end()) return it->second;
  std::string bytes, error;
  std::shared_ptr<Texture> texture;
  // A failed read skips decoding, so either failure leaves `texture` null with its reason in
  // `error`, and one check below covers both.
  if (archive_->Read(asset->path, bytes, &error)) texture = DecodeImage(bytes, asset->name, &error);
  if (!texture) {
    Debug::LogError("picture " + asset->name + " of bundle " + name_ + " refused: " + error);
    return nullptr;
  }
  textures_[asset->name] = texture;
  return texture;
}

std::shared_ptr<Material> AssetBundle::LoadMaterial(const std::string& name) {
  const BundleAsset* asset = Expect(name, kAssetMaterial);
  if (!asset) return nullptr;
  if (auto it = materials_.find(asset->name); it != materials_.end()) return it->second;
  std::string bytes, error;
  if (!archive_->Read(asset->path, bytes, &error)) {
    Debug::LogError("material " + asset->name + " of bundle " + name_ + " does not read: " + error);
    return nullptr;
  }
  auto data = FromJson<MaterialData>(bytes);
  if (!data) return nullptr;
  auto material = std::make_shared<Material>();
  material->name = data->name.empty() ? asset->name : data->name;
  // An empty shader name keeps the one a new Material starts with.
  if (!data->shader.empty()) material->shader = data->shader;
  for (const auto& c : data->colors) {
    // Checked before the four values are indexed; a shorter list would be read out of bounds.
    if (c.rgba.size() != 4) {
      Debug::LogError("material " + asset->name + ": colour " + c.property + " needs four numbers");
      return nullptr;
    }
    material->SetColor(c.property, Vec4(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]));
  }
  for (const auto& f : data->floats) material->SetFloat(f.property, f.value);
  for (const auto& t : data->textures) {
    // Goes through the texture cache, so materials of this bundle share their pictures. One
    // picture that fails makes the whole material fail, and LoadTexture has already logged why.
    auto texture = LoadTexture(t.texture);
    if (!texture) return nullptr;
    material->SetTexture(t.property, texture);
  }
  materials_[asset->name] = material;
  return material;
}

// Works for an asset of any kind and caches nothing: each call reads the member again.
bool AssetBundle::LoadBytes(const std::string& name, std::string& out) {
  const BundleAsset* asset = Expect(name, nullptr);
  std::string error;
  if (!asset) return false;
  if (!archive_->Read(asset->path, out, &error)) {
    Debug::LogError("asset " + asset->name + " of bundle " + name_ + " does not read: " + error);
    return false;
  }
  return true;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  // Makes a second Unload do nothing, so templates are not destroyed twice.
  if (!archive_) return;
  archive_.reset();
  if (unloadAllLoadedObjects) {
    // Has to run before the maps are cleared, as they supply the pointers. With false, clearing
    // drops only the bundle's own references, and objects held elsewhere live on.
    for (const auto& [assetName, made] : templates_) GameObject::Destroy(made.get());
  }
  templates_.clear();
  textures_.clear();
  materials_.clear();
  // Must stay the last step: the list may hold the final reference, and erasing it then deletes
  // this bundle.
  if (World::Exists()) std::erase_if(World::Get().Service<LoadedBundles>().bundles, [this](const auto& b) { return b.get() == this; });
}

}  // namespace pel
