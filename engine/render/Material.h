#pragma once
// Materials: a shader name and named properties (textures, colours, floats), shared by the
// renderers that show them. Property names follow the shader convention: "_MainTex",
// "_EmissionMap", "_Color", "_EmissionColor", and any float such as "_FadeOut".
// How the renderer draws it: "_Mode" 0 opaque (the default), 1 cut out below "_Cutoff" alpha,
// 2 transparent (blended, drawn after the opaque ones, far to near); "_Cull" 0 shows both sides
// of each triangle, any other value (or none) hides the back faces.
#include <map>
#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/render/Texture.h"

namespace pel {

struct Material {
  std::string name;
  std::string shader = "Standard";
  std::map<std::string, std::shared_ptr<Texture>> textures;
  std::map<std::string, Vec4> colors;
  std::map<std::string, float> floats;

  /// The texture under `property`, or null when none is set.
  std::shared_ptr<Texture> GetTexture(const std::string& property) const {
    auto it = textures.find(property);
    return it == textures.end() ? nullptr : it->second;
  }
  void SetTexture(const std::string& property, std::shared_ptr<Texture> texture) { textures[property] = std::move(texture); }
  std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture("_MainTex", std::move(texture)); }

  /// The colour under `property`; opaque white when none is set.
  Vec4 GetColor(const std::string& property) const {
    auto it = colors.find(property);
    return it == colors.end() ? Vec4(1, 1, 1, 1) : it->second;
  }
  void SetColor(const std::string& property, Vec4 rgba) { colors[property] = rgba; }
  Vec4 color() const { return GetColor("_Color"); }
  void SetColor(Vec4 rgba) { SetColor("_Color", rgba); }

  /// The float under `property`; 0 when none is set.
  float GetFloat(const std::string& property) const {
    auto it = floats.find(property);
    return it == floats.end() ? 0.0f : it->second;
  }
  void SetFloat(const std::string& property, float value) { floats[property] = value; }
  bool transparent() const { return GetFloat("_Mode") >= 2; }
  bool cutout() const { return GetFloat("_Mode") == 1; }
  bool doubleSided() const { return HasProperty("_Cull") && GetFloat("_Cull") == 0; }
  bool HasProperty(const std::string& property) const {
    return textures.count(property) || colors.count(property) || floats.count(property);
  }
};

}  // namespace pel
