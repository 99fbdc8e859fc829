/*
 * Connects the layout loader to asset bundles: registration hands `AssetBundle` a builder that
 * loads the layout text with picture look-ups bound to the bundle being read.
 */
#include "engine/ui/UILayoutAssets.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/ui/UILayout.h"

namespace pel {
namespace {

/// The texture asset `name` of `bundle`, else the built-in picture of that name.
std::shared_ptr<Texture> FindPicture(AssetBundle& bundle, const std::string& name) {
  const BundleAsset* asset = bundle.FindAsset(name);
  // An asset of another kind under the same name does not count, and the look-up goes on to the
  // built-in pictures.
  if (asset && asset->kind == kAssetTexture) return bundle.LoadTexture(name);
  return BuiltinTexture(name);
}

std::shared_ptr<GameObject> BuildLayoutTemplate(const std::string& bytes, const std::string& /*name*/,
                                                AssetBundle& bundle, std::string& error) {
  UILayoutResolver resolver{
      [&bundle](const std::string& picture) { return Sprite::FromTexture(FindPicture(bundle, picture)); },
      [&bundle](const std::string& picture) { return FindPicture(bundle, picture); }};
  std::shared_ptr<GameObject> made = LoadUILayout(bytes, resolver);
  // Only a general reason goes to the bundle; `LoadUILayout` reports the exact fault itself.
  if (!made) error = "not a sound UI layout";
  return made;
}

}  // namespace

void RegisterUILayoutAssets() { AssetBundle::RegisterTemplateKind(kAssetLayout, BuildLayoutTemplate); }

}  // namespace pel
