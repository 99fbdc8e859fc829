#pragma once
// Asset bundles: ".pelorin" files, zip archives with "manifest.json" listing the assets in order
// (see docs/content-format.md). A bundle is opened from a file, from memory or from a packaged
// path, hands out its assets by name, and stays loaded until it is unloaded; what was loaded
// from it stays usable after an Unload(false).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/BundleManifest.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace pel {

class GameObject;
class ZipReader;

class AssetBundle {
 public:
  /// Builds a template from an asset of a kind other than "model" (the UI toolkit registers
  /// "layout"); null with `error` set when the asset is unsound.
  using TemplateBuilder = std::function<std::shared_ptr<GameObject>(const std::string& bytes, const std::string& name,
                                                                     AssetBundle& bundle, std::string& error)>;

  /// The bundle in the file at `path` (a "file://" prefix is allowed), kept open; null with one
  /// log line (and the reason in `why`) when it is missing or unsound (not a zip, no manifest, a
  /// member missing).
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::string* why = nullptr);
  /// The bundle held in `bytes`; null with one log line when unsound.
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::string bytes);
  /// A bundle shipped inside a package: "jar:file://<package>!/<path inside>" (the package a zip
  /// archive or an unpacked folder), "file://<path>" or a plain path.
  static std::shared_ptr<AssetBundle> LoadFromPackagedPath(const std::string& path);

  /// The bundles opened in the current world and not yet unloaded, in opening order.
  static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
  /// Unloads every loaded bundle (see Unload).
  static void UnloadAllAssetBundles(bool unloadAllLoadedObjects);
  /// Makes LoadAsset build templates from assets of `kind`.
  static void RegisterTemplateKind(const std::string& kind, TemplateBuilder builder);

  ~AssetBundle();
  AssetBundle(const AssetBundle&) = delete;
  AssetBundle& operator=(const AssetBundle&) = delete;

  /// The manifest's name, else the file name it was opened from.
  const std::string& name() const { return name_; }
  const BundleManifest& manifest() const { return manifest_; }
  /// Asset names in manifest order: the first is the bundle's first asset.
  std::vector<std::string> GetAllAssetNames() const;
  /// The manifest entry named `name` (without regard to case); null when absent.
  const BundleAsset* FindAsset(const std::string& name) const;
  bool Contains(const std::string& name) const { return FindAsset(name) != nullptr; }

  /// The template of a model (or registered kind) asset, built on the first call and the same
  /// object afterwards; null with one log line (and the reason in `why`) when absent, of another
  /// kind or unsound.
  std::shared_ptr<GameObject> LoadAsset(const std::string& name, std::string* why = nullptr);
  /// A picture asset as a texture, decoded once; null with one log line on failure.
  std::shared_ptr<Texture> LoadTexture(const std::string& name);
  /// A material asset with its textures from this bundle, built once; null with one log line.
  std::shared_ptr<Material> LoadMaterial(const std::string& name);
  /// The raw bytes of any asset; false with one log line when absent.
  bool LoadBytes(const std::string& name, std::string& out);

  /// Releases the archive; with `unloadAllLoadedObjects` the templates loaded from it are
  /// destroyed as well (references to them read as none; instances keep their own copies).
  void Unload(bool unloadAllLoadedObjects);
  bool isLoaded() const { return archive_ != nullptr; }

 private:
  AssetBundle() = default;
  static std::shared_ptr<AssetBundle> Open(std::unique_ptr<ZipReader> archive, const std::string& source,
                                           std::string* why = nullptr);
  const BundleAsset* Expect(const std::string& name, const char* kind);
  bool ReadMember(const std::string& path, std::string& out) const;

  std::string name_;
  std::string source_;
  BundleManifest manifest_;
  std::unique_ptr<ZipReader> archive_;
  std::map<std::string, std::shared_ptr<GameObject>> templates_;
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  std::map<std::string, std::shared_ptr<Material>> materials_;
};

}  // namespace pel
