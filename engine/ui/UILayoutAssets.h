#pragma once
// UI layouts as bundle assets: the "layout" kind of AssetBundle::LoadAsset. Pictures a layout
// names are looked up among the bundle's texture assets first, then among the built-in pictures
// (engine/assets/BuiltinResources.h), so "Textures/DefaultTex" and the icons work in any bundle.
namespace pel {

/// Makes AssetBundle::LoadAsset turn "layout" assets into UI templates whose root keeps the
/// layout's own name. Call it before the first layout asset is loaded; calling it again changes
/// nothing.
void RegisterUILayoutAssets();

}  // namespace pel
