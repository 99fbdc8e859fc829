/*
 * Loads a binary glTF model from memory and builds a tree of template game objects with meshes,
 * materials, colliders and components. LoadModelTemplate lets tinygltf parse the bytes, with
 * callbacks that decode pictures into a Context and fetch outside files through the caller's
 * member reader. Builder then walks the node tree once, depth first, and builds meshes and
 * materials on first use, so nodes that name the same one share it. Data is mirrored in x on the
 * way in: points, normals, rotations, collider centers and triangle winding have to change
 * together, or models turn inside out or stop matching their poses. Helpers report bad content by
 * throwing a ModelFault, which ends the whole load with no partial model returned.
 */
#include "engine/assets/GltfModel.h"

#include <tiny_gltf.h>

#include <climits>
#include <cstring>
#include <exception>
#include <map>
#include <set>
#include <vector>

#include "engine/assets/BundleManifest.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/assets/ImageConversion.h"
#include "engine/core/GameObject.h"
#include "engine/json/JsonValue.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace pel {
namespace {

// The limit is inclusive: a tree of 65536 nodes loads, and the next node faults.
constexpr size_t kMaxNodes = 65536;
// Bounds the recursion between Fill and AddNode, so a deeply nested model gives an error instead
// of exhausting the stack.
constexpr int kMaxDepth = 128;

/// Thrown inside this file only, and turned into the loader's error at its one entry point.
struct ModelFault {
  std::string why;
};

// Marked noreturn so that callers can use a checked value right after the call without a return of
// their own.
[[noreturn]] void Fault(const std::string& why) { throw ModelFault{why}; }

// ---- Coordinates -------------------------------------------------------------------------

Vec3 MirrorPoint(double x, double y, double z) {
  return Vec3(static_cast<float>(-x), static_cast<float>(y), static_cast<float>(z));
}

// A mirror in x keeps the x part of the rotation axis and reverses y and z. A quarter turn about
// y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707), the same turn the other way. The
// arguments come in glTF's x, y, z, w order, while the Quat constructor takes w first.
Quat MirrorRotation(double x, double y, double z, double w) {
  return Quat(static_cast<float>(w), static_cast<float>(x), static_cast<float>(-y), static_cast<float>(-z));
}

// ---- Pictures and member files ----------------------------------------------------------

struct Context {
  // Borrowed from the caller of LoadModelTemplate, and used only while that call runs.
  const ModelMemberReader* members = nullptr;
  // Keyed by glTF image index, which is what a texture's `source` refers to.
  std::map<int, std::shared_ptr<Texture>> images;
};

// Called by tinygltf for a picture in the model. The decoded texture goes into the Context, not
// into the tinygltf image, which gets only its dimensions and format. Returning false makes the
// whole model fail to load.
bool LoadPicture(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void* user) {
  auto* context = static_cast<Context*>(user);
  std::string why;
  std::string name = image->name.empty() ? "image" + std::to_string(index) : image->name;
  auto texture = DecodeImage(std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)), name, &why);
  if (!texture) {
    if (err) *err += "picture " + name + ": " + why;
    return false;
  }
  image->width = texture->width;
  image->height = texture->height;
  image->component = 4;
  image->bits = 8;
  context->images[index] = std::move(texture);
  return true;
}

// A missing reader, an empty std::function and a path that IsArchivePath rejects all look like a
// member that isn't there; the reader is not called for them.
bool ReadMember(const Context& context, const std::string& path, std::string& out) {
  return context.members && *context.members && IsArchivePath(path) && (*context.members)(path, out);
}

// The reader can only fetch, so existence is found out by reading the member and dropping the
// bytes.
bool MemberExists(const std::string& path, void* user) {
  std::string ignored;
  return ReadMember(*static_cast<Context*>(user), path, ignored);
}

// Hands the path back unchanged, so the name the model gives is the name the member reader is
// asked for.
std::string KeepPath(const std::string& path, void*) { return path; }

bool ReadWholeMember(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  std::string bytes;
  if (!ReadMember(*static_cast<Context*>(user), path, bytes)) {
    if (err) *err += "no member \"" + path + "\" in the bundle";
    return false;
  }
  out->assign(bytes.begin(), bytes.end());
  return true;
}

bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "models are read only";
  return false;
}

// ---- Accessors ---------------------------------------------------------------------------

struct View {
  // Points into the model's own buffer, so a View must not outlive the tinygltf model.
  const unsigned char* data = nullptr;
  size_t stride = 0;
  size_t count = 0;
  int componentType = 0;
  int components = 0;
};

// Follows accessor, buffer view and buffer, and checks each index and range, so that readers can
// step through `count` elements without further bounds checks. Faults with `what` in front, which
// names the mesh part and attribute.
View Resolve(const tinygltf::Model& m, int index, const std::string& what) {
  if (index < 0 || static_cast<size_t>(index) >= m.accessors.size()) Fault(what + ": no accessor " + std::to_string(index));
  const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
  if (a.sparse.isSparse) Fault(what + ": sparse accessors are not supported");
  if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m.bufferViews.size()) Fault(what + ": no buffer view");
  const tinygltf::BufferView& bv = m.bufferViews[static_cast<size_t>(a.bufferView)];
  if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= m.buffers.size()) Fault(what + ": no buffer");
  const tinygltf::Buffer& buffer = m.buffers[static_cast<size_t>(bv.buffer)];
  int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
  int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
  if (components <= 0 || size <= 0) Fault(what + ": unknown accessor type");
  size_t element = static_cast<size_t>(components) * static_cast<size_t>(size);
  // A stride of 0 in glTF means tightly packed. Float triples then take 3 * 4 = 12 bytes each.
  size_t stride = bv.byteStride ? bv.byteStride : element;
  if (stride < element) Fault(what + ": stride shorter than an element");
  // Comparing with what is left after the offset avoids adding offset and length, a sum that could
  // wrap around.
  if (bv.byteOffset > buffer.data.size() || bv.byteLength > buffer.data.size() - bv.byteOffset) {
    Fault(what + ": buffer view runs past the end of its buffer (short buffer)");
  }
  // The last element needs only its own bytes, not a full stride: 10 packed float triples at
  // offset 0 need 12 * 9 + 12 = 120 bytes. An empty accessor skips this, because count - 1 would
  // wrap.
  if (a.count > 0) {
    if (a.count > SIZE_MAX / stride) Fault(what + ": accessor too large");
    size_t needed = a.byteOffset + stride * (a.count - 1) + element;
    // A sum smaller than the offset it started from has wrapped, so it is refused along with a
    // plain overrun.
    if (needed < a.byteOffset || needed > bv.byteLength) Fault(what + ": accessor runs past the end of its buffer view");
  }
  return View{buffer.data.data() + bv.byteOffset + a.byteOffset, stride, a.count, a.componentType, components};
}

// Serves both positions and normals, since a mirror in x negates the x of either.
std::vector<Vec3> ReadVec3(const tinygltf::Model& m, int index, const std::string& what) {
  View v = Resolve(m, index, what);
  if (v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || v.components != 3) Fault(what + ": expected float triples");
  std::vector<Vec3> out(v.count);
  for (size_t i = 0; i < v.count; ++i) {
    float xyz[3];
    // Copied bytewise because offsets and strides come from the file and need not be aligned for
    // float.
    std::memcpy(xyz, v.data + i * v.stride, sizeof xyz);
    out[i] = MirrorPoint(xyz[0], xyz[1], xyz[2]);
  }
  return out;
}

std::vector<Vec2> ReadUv(const tinygltf::Model& m, int index, const std::string& what) {
  View v = Resolve(m, index, what);
  if (v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || v.components != 2) Fault(what + ": expected float pairs");
  std::vector<Vec2> out(v.count);
  for (size_t i = 0; i < v.count; ++i) {
    float uv[2];
    std::memcpy(uv, v.data + i * v.stride, sizeof uv);
    // glTF counts v from the top of the picture, the engine's meshes from the bottom: 0.25 becomes
    // 0.75.
    out[i] = Vec2(uv[0], 1.0f - uv[1]);
  }
  return out;
}

// Widens 8, 16 and 32 bit indices to 32 bits. Whether they stay within the vertices is checked in
// AppendPrimitive, which knows the vertex count.
std::vector<uint32_t> ReadIndices(const tinygltf::Model& m, int index, const std::string& what) {
  View v = Resolve(m, index, what);
  if (v.components != 1) Fault(what + ": indices must be scalars");
  std::vector<uint32_t> out(v.count);
  for (size_t i = 0; i < v.count; ++i) {
    const unsigned char* p = v.data + i * v.stride;
    switch (v.componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[i] = *p; break;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t s;
        std::memcpy(&s, p, sizeof s);
        out[i] = s;
        break;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&out[i], p, sizeof(uint32_t)); break;
      default: Fault(what + ": indices must be unsigned integers");
    }
  }
  return out;
}

// ---- Builder -----------------------------------------------------------------------------

class Builder {
 public:
  Builder(const tinygltf::Model& model, Context& context) : m_(model), context_(context) {}

  // A single root node becomes the template itself and takes the given name in place of its own.
  // With several roots, or none, an extra object of that name stands above them, and the roots
  // start at depth 1.
  std::shared_ptr<GameObject> Build(const std::string& name) {
    std::vector<int> roots = SceneRoots();
    if (roots.size() == 1) {
      auto root = GameObject::CreateTemplate(name);
      Fill(*root, roots.front(), 0);
      return root;
    }
    auto root = GameObject::CreateTemplate(name);
    for (int node : roots) AddNode(*root, node, 1);
    return root;
  }

 private:
  // Without a scene, the roots are the nodes that no other node lists as a child: if node 0 holds
  // node 1 and node 2 stands alone, they are 0 and 2.
  std::vector<int> SceneRoots() const {
    if (m_.scenes.empty()) {
      std::vector<int> all;
      std::set<int> children;
      for (const auto& n : m_.nodes) children.insert(n.children.begin(), n.children.end());
      for (int i = 0; i < static_cast<int>(m_.nodes.size()); ++i) {
        if (!children.count(i)) all.push_back(i);
      }
      return all;
    }
    // An unset default scene is negative and falls back to the first one.
    size_t scene = m_.defaultScene >= 0 ? static_cast<size_t>(m_.defaultScene) : 0;
    if (scene >= m_.scenes.size()) Fault("default scene " + std::to_string(scene) + " does not exist");
    return m_.scenes[scene].nodes;
  }

  void AddNode(GameObject& parent, int index, int depth) {
    auto child = GameObject::CreateTemplate("");
    // Parented before Fill, which then sets the position, rotation and scale as local values,
    // relative to this parent.
    child->transform().SetParent(&parent.transform(), false);
    Fill(*child, index, depth);
  }

  const tinygltf::Node& NodeAt(int index, int depth) {
    if (index < 0 || static_cast<size_t>(index) >= m_.nodes.size()) Fault("no node " + std::to_string(index));
    if (depth > kMaxDepth) Fault("nodes nest deeper than " + std::to_string(kMaxDepth));
    // Each node may be reached once. This stops cycles, which would otherwise recurse, and nodes
    // shared by two parents, which a tree of objects can't represent.
    if (!visited_.insert(index).second) Fault("node " + std::to_string(index) + " appears twice in the tree");
    if (visited_.size() > kMaxNodes) Fault("too many nodes");
    return m_.nodes[static_cast<size_t>(index)];
  }

  // The order matters: the mesh is attached before the properties, because a collider can be
  // fitted to it. Children come last and recurse through AddNode.
  void Fill(GameObject& object, int index, int depth) {
    const tinygltf::Node& node = NodeAt(index, depth);
    // Only an unnamed object takes the node's name, so the name given to the template's root
    // survives.
    if (object.name().empty()) object.SetName(node.name.empty() ? "node" + std::to_string(index) : node.name);
    ApplyTransform(object, node);
    if (node.mesh >= 0) AttachMesh(object, node.mesh);
    ApplyProperties(object, node);
    for (int child : node.children) AddNode(object, child, depth + 1);
  }

  void ApplyTransform(GameObject& object, const tinygltf::Node& node) {
    Transform& t = object.transform();
    // A matrix takes the place of separate translation, rotation and scale. Parts that are absent,
    // or have the wrong length, leave the transform's value as it was.
    if (node.matrix.size() == 16) {
      Mat4 m;
      for (int c = 0; c < 4; ++c) {
        // glTF stores matrices column by column, as glm does, so element 12 lands in m[3][0], the
        // x translation.
        for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(node.matrix[static_cast<size_t>(c * 4 + r)]);
      }
      Decompose(m, t);
      return;
    }
    if (node.translation.size() == 3) t.SetLocalPosition(MirrorPoint(node.translation[0], node.translation[1], node.translation[2]));
    if (node.rotation.size() == 4) t.SetLocalRotation(MirrorRotation(node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]));
    // Scale is not mirrored, because a mirror in x leaves scaling along the axes unchanged.
    if (node.scale.size() == 3) {
      t.SetLocalScale(Vec3(static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]), static_cast<float>(node.scale[2])));
    }
  }

  /// Splits a glTF matrix (translation * rotation * scale, no shear) into the mirrored pose.
  static void Decompose(const Mat4& m, Transform& t) {
    Vec3 columns[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
    Vec3 scale(glm::length(columns[0]), glm::length(columns[1]), glm::length(columns[2]));
    // Lengths lose the sign, so a reflecting matrix shows only in a negative triple product, and
    // the x scale takes the sign. For diag(1, -1, 1) the scale becomes (-1, 1, 1) and the rotation
    // a half turn about z, which multiply back to the same matrix. Without this the columns would
    // not form a rotation, and quat_cast would give nonsense.
    if (glm::dot(glm::cross(columns[0], columns[1]), columns[2]) < 0) scale.x = -scale.x;
    Mat3 rotation(1.0f);
    for (int c = 0; c < 3; ++c) {
      // An axis scaled to zero keeps its identity column, which avoids a division by zero.
      if (scale[c] != 0) rotation[c] = columns[c] / scale[c];
    }
    Quat q = glm::quat_cast(rotation);
    t.SetLocalPosition(MirrorPoint(m[3][0], m[3][1], m[3][2]));
    t.SetLocalRotation(MirrorRotation(q.x, q.y, q.z, q.w));
    t.SetLocalScale(scale);
  }

  // Meshes.
  void AttachMesh(GameObject& object, int index) {
    // Fill calls this only for an index of 0 or more, so the cast can't turn a negative number
    // into a huge one.
    if (static_cast<size_t>(index) >= m_.meshes.size()) Fault("no mesh " + std::to_string(index));
    auto& cached = meshes_[index];
    // Nodes that use the same glTF mesh share one Mesh and the same materials, so a change to
    // either shows on all of them. The reference into the map stays valid, as std::map does not
    // move its entries.
    if (!cached.mesh) cached = BuildMesh(index);
    object.AddComponent<MeshFilter>()->mesh = cached.mesh;
    auto* renderer = object.AddComponent<MeshRenderer>();
    renderer->materials = cached.materials;
    renderer->subMeshes = cached.parts;
  }

  // materials[i] belongs to parts[i]; BuildMesh adds one of each per primitive.
  struct BuiltMesh {
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<SubMesh> parts;
  };

  BuiltMesh BuildMesh(int index) {
    const tinygltf::Mesh& source = m_.meshes[static_cast<size_t>(index)];
    BuiltMesh out;
    out.mesh = std::make_shared<Mesh>();
    out.mesh->name = source.name.empty() ? "mesh" + std::to_string(index) : source.name;
    for (size_t p = 0; p < source.primitives.size(); ++p) {
      std::string what = "mesh " + out.mesh->name + " part " + std::to_string(p);
      AppendPrimitive(*out.mesh, source.primitives[p], what, out.parts);
      out.materials.push_back(MaterialAt(source.primitives[p].material));
    }
    // Computed once, after the last part is in, so the bounds cover the whole mesh.
    out.mesh->RecalculateBounds();
    return out;
  }

  // Appends one primitive to the shared vertex and index arrays and records its index range in
  // `parts`. Everything is read and checked before the mesh changes. Afterwards normals and uv are
  // each either empty or exactly as long as the vertices.
  void AppendPrimitive(Mesh& mesh, const tinygltf::Primitive& primitive, const std::string& what,
                       std::vector<SubMesh>& parts) {
    // A mode of -1 means the file left it out, and glTF's default is triangles.
    if (primitive.mode != -1 && primitive.mode != TINYGLTF_MODE_TRIANGLES) Fault(what + ": only triangles are supported");
    auto attribute = [&](const char* key) {
      auto it = primitive.attributes.find(key);
      return it == primitive.attributes.end() ? -1 : it->second;
    };
    if (attribute("POSITION") < 0) Fault(what + ": no positions");
    std::vector<Vec3> positions = ReadVec3(m_, attribute("POSITION"), what + " positions");
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    if (attribute("NORMAL") >= 0) normals = ReadVec3(m_, attribute("NORMAL"), what + " normals");
    if (attribute("TEXCOORD_0") >= 0) uv = ReadUv(m_, attribute("TEXCOORD_0"), what + " texture coordinates");
    if ((!normals.empty() && normals.size() != positions.size()) || (!uv.empty() && uv.size() != positions.size())) {
      Fault(what + ": attribute counts differ");
    }
    std::vector<uint32_t> indices;
    if (primitive.indices >= 0) {
      indices = ReadIndices(m_, primitive.indices, what + " indices");
    } else {
      // Without an index list, the vertices form triangles in the order they are stored.
      for (uint32_t i = 0; i < positions.size(); ++i) indices.push_back(i);
    }
    if (indices.size() % 3 != 0) Fault(what + ": index count is not a multiple of 3");
    // Indices are 32 bits wide and count from the start of the combined mesh, so the total has to
    // fit.
    if (mesh.vertices.size() + positions.size() > UINT32_MAX) Fault(what + ": too many vertices");
    for (uint32_t i : indices) {
      if (i >= positions.size()) Fault(what + ": index " + std::to_string(i) + " beyond the vertices");
    }
    // Taken before the vertices are appended: it is both the offset for this part's indices and
    // the length the older normals and uv must be padded to.
    auto base = static_cast<uint32_t>(mesh.vertices.size());
    bool padNormals = normals.empty() && !mesh.normals.empty();
    SubMesh part{static_cast<uint32_t>(mesh.indices.size()), static_cast<uint32_t>(indices.size())};
    mesh.vertices.insert(mesh.vertices.end(), positions.begin(), positions.end());
    if (!normals.empty() || padNormals) {
      // Fills in for earlier parts that had no normals. If a first part has 4 vertices without and
      // a second has 3 with, the array grows to 4 upward normals and then to 7. When the earlier
      // parts had normals, the resize changes nothing.
      mesh.normals.resize(base, vec3::up);
      if (normals.empty()) normals.assign(positions.size(), vec3::up);
      mesh.normals.insert(mesh.normals.end(), normals.begin(), normals.end());
    }
    if (!uv.empty() || !mesh.uv.empty()) {
      mesh.uv.resize(base, Vec2(0, 0));
      if (uv.empty()) uv.assign(positions.size(), Vec2(0, 0));
      mesh.uv.insert(mesh.uv.end(), uv.begin(), uv.end());
    }
    // Mirroring reverses the winding, so the last two corners swap to keep the front faces in
    // front. With a base of 4, triangle 0, 1, 2 is stored as 4, 6, 5.
    for (size_t i = 0; i < indices.size(); i += 3) {
      mesh.indices.push_back(base + indices[i]);
      mesh.indices.push_back(base + indices[i + 2]);
      mesh.indices.push_back(base + indices[i + 1]);
    }
    parts.push_back(part);
  }

  // Materials.
  std::shared_ptr<Texture> TextureAt(int index) {
    // A negative index means the material uses no texture in that slot, which is not an error.
    if (index < 0) return nullptr;
    if (static_cast<size_t>(index) >= m_.textures.size()) Fault("no texture " + std::to_string(index));
    int source = m_.textures[static_cast<size_t>(index)].source;
    // Textures that name the same picture share one decoded Texture.
    auto it = context_.images.find(source);
    if (it == context_.images.end()) Fault("texture " + std::to_string(index) + " has no picture");
    return it->second;
  }

  std::shared_ptr<Material> MaterialAt(int index) {
    if (index < 0) {
      // Primitives without a material share a single default one, made when first needed.
      if (!defaultMaterial_) {
        defaultMaterial_ = std::make_shared<Material>();
        defaultMaterial_->name = "Default";
      }
      return defaultMaterial_;
    }
    if (static_cast<size_t>(index) >= m_.materials.size()) Fault("no material " + std::to_string(index));
    auto& cached = materials_[index];
    if (!cached) cached = BuildMaterial(m_.materials[static_cast<size_t>(index)]);
    return cached;
  }

  std::shared_ptr<Material> BuildMaterial(const tinygltf::Material& source) {
    auto material = std::make_shared<Material>();
    material->name = source.name;
    const auto& pbr = source.pbrMetallicRoughness;
    if (pbr.baseColorFactor.size() == 4) {
      material->SetColor(Vec4(pbr.baseColorFactor[0], pbr.baseColorFactor[1], pbr.baseColorFactor[2], pbr.baseColorFactor[3]));
    }
    if (auto t = TextureAt(pbr.baseColorTexture.index)) material->SetMainTexture(t);
    if (source.emissiveFactor.size() == 3) {
      material->SetColor("_EmissionColor", Vec4(source.emissiveFactor[0], source.emissiveFactor[1], source.emissiveFactor[2], 1));
    }
    if (auto t = TextureAt(source.emissiveTexture.index)) material->SetTexture("_EmissionMap", t);
    material->SetFloat("_Metallic", static_cast<float>(pbr.metallicFactor));
    // Glossiness is the reverse of roughness: 0.3 becomes 0.7.
    material->SetFloat("_Glossiness", static_cast<float>(1.0 - pbr.roughnessFactor));
    // Blended materials get mode 2 and masked ones mode 1 with a cutoff; for opaque ones `_Mode`
    // is left unset.
    if (source.alphaMode == "BLEND") material->SetFloat("_Mode", 2);
    if (source.alphaMode == "MASK") {
      material->SetFloat("_Mode", 1);
      material->SetFloat("_Cutoff", static_cast<float>(source.alphaCutoff));
    }
    if (source.doubleSided) material->SetFloat("_Cull", 0);
    JsonValue extras = ParseExtras(source.extras_json_string, "material " + source.name);
    // Applied last, so a numeric custom property such as "_Metallic" overrides the value derived
    // from the glTF fields. Values that are neither numbers nor the shader name are ignored.
    for (const auto& [key, value] : extras.members()) {
      if (key == "shader") {
        material->shader = value.asString();
      } else if (value.isNumber()) {
        material->SetFloat(key, static_cast<float>(value.asDouble()));
      }
    }
    return material;
  }

  // Custom properties.
  static JsonValue ParseExtras(const std::string& text, const std::string& what) {
    // No custom properties counts as an empty object, so callers can look up keys without a
    // special case.
    if (text.empty()) return JsonValue::MakeObject();
    std::string why;
    auto value = JsonValue::Parse(text, &why);
    if (!value || value->kind() != JsonValue::Kind::Object) Fault(what + ": custom properties are not an object");
    return *value;
  }

  // Content may write a switch as true or as a number such as 1. Text gives false, even "true".
  static bool Flag(const JsonValue& v) { return v.kind() == JsonValue::Kind::Bool ? v.asBool() : v.isNumber() && v.asDouble() != 0; }

  // A missing value is fine and gives the fallback, while one of the wrong shape faults, so that a
  // typing error is not silently replaced.
  static Vec3 Triple(const JsonValue* v, Vec3 fallback, const std::string& what) {
    if (!v) return fallback;
    if (v->kind() != JsonValue::Kind::Array || v->items().size() != 3) Fault(what + ": expected three numbers");
    for (const auto& item : v->items()) {
      if (!item.isNumber()) Fault(what + ": expected three numbers");
    }
    return Vec3(v->items()[0].asDouble(), v->items()[1].asDouble(), v->items()[2].asDouble());
  }

  void ApplyProperties(GameObject& object, const tinygltf::Node& node) {
    std::string what = "node " + object.name();
    JsonValue p = ParseExtras(node.extras_json_string, what);
    if (const auto* tag = p.Find("tag")) object.SetTag(tag->asString().empty() ? "Untagged" : tag->asString());
    if (const auto* layer = p.Find("layer")) object.SetLayer(static_cast<int>(layer->asInteger()));
    if (const auto* collider = p.Find("collider")) AddCollider(object, *collider, p, what);
    if (const auto* body = p.Find("rigidbody")) {
      // True, a nonzero number or any text adds a body, and only the text "dynamic" makes it
      // non-kinematic. False and 0 add nothing.
      if (Flag(*body) || body->kind() == JsonValue::Kind::String) {
        object.AddComponent<Rigidbody>()->isKinematic = body->asString() != "dynamic";
      }
    }
    if (const auto* components = p.Find("components")) AddComponents(object, *components, what);
    // Done last, once the components are on the object.
    if (const auto* active = p.Find("active")) object.SetActive(Flag(*active));
  }

  static void AddCollider(GameObject& object, const JsonValue& kind, const JsonValue& p, const std::string& what) {
    Collider* collider = nullptr;
    Vec3 center = Triple(p.Find("center"), vec3::zero, what + " center");
    // Mirrored like the model's points. The zero fallback is unaffected.
    center.x = -center.x;
    if (kind.asString() == "sphere") {
      auto* sphere = object.AddComponent<SphereCollider>();
      sphere->center = center;
      // Without a radius the collider keeps its own default.
      if (const auto* radius = p.Find("radius")) sphere->radius = static_cast<float>(radius->asDouble());
      collider = sphere;
    } else if (kind.asString() == "box" || kind.asString() == "mesh") {
      auto* box = object.AddComponent<BoxCollider>();
      // "mesh" gives a box around the mesh bounds, not a collider in the mesh's shape, and so does
      // "box" without a size. A center or size given along with "mesh" is not applied.
      if (kind.asString() == "mesh" || !p.Find("size")) {
        if (!box->FitToMeshBounds()) Fault(what + ": a collider fitted to the mesh needs a mesh");
      } else {
        box->center = center;
        box->size = glm::abs(Triple(p.Find("size"), vec3::one, what + " size"));
      }
      collider = box;
    } else {
      Fault(what + ": unknown collider \"" + kind.asString() + "\"");
    }
    if (const auto* trigger = p.Find("isTrigger")) collider->isTrigger = Flag(*trigger);
  }

  // Accepts a list, or text that holds a list as JSON. The first entry that is refused ends the
  // whole load.
  static void AddComponents(GameObject& object, const JsonValue& list, const std::string& what) {
    // Declared outside the branch because `entries` may point to it for the rest of the method.
    JsonValue parsed;
    const JsonValue* entries = &list;
    if (list.kind() == JsonValue::Kind::String) {
      auto value = JsonValue::Parse(list.asString());
      if (!value) Fault(what + ": components text is not JSON");
      parsed = std::move(*value);
      entries = &parsed;
    }
    if (entries->kind() != JsonValue::Kind::Array) Fault(what + ": components must be a list");
    for (const auto& entry : entries->items()) {
      std::string why;
      if (!AddComponentFromSettings(object, entry, why)) Fault(what + ": " + why);
    }
  }

  // Model and context are borrowed and must outlive the Builder; what it builds holds shared
  // pointers and does not need them afterwards.
  const tinygltf::Model& m_;
  Context& context_;
  // Spans the whole build, not one branch, so a node listed under two scene roots is caught as
  // well.
  std::set<int> visited_;
  std::map<int, BuiltMesh> meshes_;
  std::map<int, std::shared_ptr<Material>> materials_;
  std::shared_ptr<Material> defaultMaterial_;
};

/// The glTF loader's complaint about a binary model in the words of a content author.
std::string PlainLoaderError(const std::string& loader) {
  // Checked from the top, and the first mark found anywhere in the message wins. The match is
  // case-sensitive and depends on tinygltf's wording, so a change there falls through to the
  // general text below.
  static const std::pair<const char*, const char*> kKnown[] = {
      {"Invalid magic", "not a glTF binary model"},
      {"BIN", "the model's binary chunk is cut short"},
      {"JSON Chunk", "the model's description chunk is cut short"},
      {"JSON string too short", "the model's description is cut short"},
      {"Invalid glTF binary", "the model file is cut short"},
  };
  for (const auto& [mark, plain] : kKnown) {
    if (loader.find(mark) != std::string::npos) return plain;
  }
  // Trailing full stops and line ends are stripped, so "Bad chunk.\n" ends as "Bad chunk".
  // Failures from LoadPicture and ReadWholeMember also come through here with their own text.
  std::string text = loader.empty() ? "unreadable" : loader;
  while (!text.empty() && (text.back() == '\n' || text.back() == '.')) text.pop_back();
  return "the model does not read: " + text;
}

}  // namespace

std::shared_ptr<GameObject> LoadModelTemplate(const std::string& glb, const std::string& name,
                                              const ModelMemberReader& members, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<GameObject> {
    if (error) *error = why;
    return nullptr;
  };
  // tinygltf takes the length as an unsigned int, and a larger size would be cut down to a wrong
  // value by the cast below.
  if (glb.size() > static_cast<size_t>(UINT_MAX)) return fail("model file too large");
  Context context;
  context.members = &members;
  tinygltf::Model model;
  std::string err, warn;
  try {
    tinygltf::TinyGLTF loader;
    // Keeps the raw text of custom properties in extras_json_string, which is where ParseExtras
    // reads it; without it, tags, colliders and components would be ignored.
    loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
    loader.SetImageLoader(LoadPicture, &context);
    // Routes tinygltf's file access through the member reader instead of the disk. Both callbacks
    // and the image loader must be set before loading starts.
    loader.SetFsCallbacks(tinygltf::FsCallbacks{MemberExists, KeepPath, ReadWholeMember, RefuseWrite, &context});
    // Only the version is demanded of the file, so a model may come without scenes, which
    // SceneRoots allows for.
    if (!loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(glb.data()),
                                     static_cast<unsigned int>(glb.size()), "", tinygltf::REQUIRE_VERSION)) {
      return fail(PlainLoaderError(err));
    }
    return Builder(model, context).Build(name);
  } catch (const ModelFault& fault) {
    return fail(fault.why);
  } catch (const std::exception& e) {
    return fail(std::string("model does not load: ") + e.what());
  }
}

}  // namespace pel
