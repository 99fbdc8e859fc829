#pragma once
// The table of contents of a bundle: "manifest.json" at the top of the archive.
#include <optional>
#include <string>
#include <vector>

#include "engine/json/JsonRecord.h"

namespace pel {

/// Asset kinds: "model" (glTF binary), "texture" (PNG or JPEG), "material" (JSON, see
/// MaterialData), "layout" (a UI layout read by the UI toolkit), "data" (bytes as they are).
inline constexpr const char* kAssetModel = "model";
inline constexpr const char* kAssetTexture = "texture";
inline constexpr const char* kAssetMaterial = "material";
inline constexpr const char* kAssetLayout = "layout";
inline constexpr const char* kAssetData = "data";

struct BundleAsset {
  /// What LoadAsset is asked for (compared without regard to case).
  std::string name;
  std::string kind;
  /// The member of the archive holding it.
  std::string path;
  PEL_RECORD(BundleAsset, name, kind, path)
};

struct BundleManifest {
  std::string name;
  /// In order: the first one is the bundle's "first asset".
  std::vector<BundleAsset> assets;
  PEL_RECORD(BundleManifest, name, assets)
};

/// A material asset: colours as [r, g, b, a] from 0 to 1, textures by asset name in the same
/// bundle, floats by property name.
struct MaterialColor {
  std::string property;
  std::vector<float> rgba;
  PEL_RECORD(MaterialColor, property, rgba)
};
struct MaterialTexture {
  std::string property;
  std::string texture;
  PEL_RECORD(MaterialTexture, property, texture)
};
struct MaterialFloat {
  std::string property;
  float value = 0;
  PEL_RECORD(MaterialFloat, property, value)
};
struct MaterialData {
  std::string name;
  std::string shader;
  std::vector<MaterialColor> colors;
  std::vector<MaterialTexture> textures;
  std::vector<MaterialFloat> floats;
  PEL_RECORD(MaterialData, name, shader, colors, textures, floats)
};

/// A "manifest.json" larger than this is refused before it is parsed.
inline constexpr size_t kMaxManifestBytes = 1024u * 1024u;
/// A manifest listing more assets than this is refused.
inline constexpr size_t kMaxBundleAssets = 4096;

/// True for a relative member path that stays inside its archive: no leading "/", no "\\", no
/// ".." part.
bool IsArchivePath(const std::string& path);
/// Asset kinds the loader knows; false for anything else.
bool IsKnownAssetKind(const std::string& kind);
/// The manifest's problems (more than kMaxBundleAssets assets, empty names, unknown kinds, duplicate names, member paths that leave
/// the archive), one line each; empty when it is sound.
std::vector<std::string> CheckManifest(const BundleManifest& manifest);

class ZipReader;
/// The "manifest.json" of `archive`, parsed; nullopt with `error` set when it is absent, larger
/// than kMaxManifestBytes or does not parse (the manifest is not checked).
std::optional<BundleManifest> ReadManifest(const ZipReader& archive, std::string& error);

}  // namespace pel
