#pragma once
// glTF binary models (".glb") as object templates. glTF is right-handed and the engine is
// left-handed with the same y up and z forward, so the loader mirrors x once, here: positions,
// normals and translations negate x, rotations (x, y, z, w) become (x, -y, -z, w), and each
// triangle's winding is reversed so its front stays in front. Texture coordinates move their
// origin from the top-left to the bottom-left corner (v becomes 1 - v).
#include <functional>
#include <memory>
#include <string>

namespace pel {

class GameObject;

/// Reads a member of the archive a model came from (for pictures or buffers it names by URI);
/// false when there is no such member.
using ModelMemberReader = std::function<bool(const std::string& path, std::string& out)>;

/// The model in `glb` as a template (outside every scene) whose root is named `name` and holds
/// the glTF scene's nodes; a scene of one root node becomes the template's root itself. Node
/// names, transforms, meshes, materials and pictures carry over, and each node's custom
/// properties (glTF "extras") give its tag, layer, start activation, collider, body and
/// components (see docs/content-format.md). Null with `error` set when anything is wrong: the
/// caller never gets a partly built template.
std::shared_ptr<GameObject> LoadModelTemplate(const std::string& glb, const std::string& name,
                                              const ModelMemberReader& members, std::string* error = nullptr);

}  // namespace pel
