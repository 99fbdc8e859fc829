/*
 * Builds a glTF model in memory and serialises it as one binary blob. Nodes, materials and meshes
 * refer to each other by the index their Add call returned, so a parent or a material must be
 * added before it is used. The shape methods compute vertex arrays and pass them to AddMesh, which
 * stores them through AddView and AddAccessor in one shared buffer; pictures go into that buffer
 * as well. Write can be called repeatedly, as it works on a copy.
 */
#include "apps/bundle/GlbBuilder.h"

#include <tiny_gltf.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace pel::content {
namespace {

// Converts recursively, so nested arrays and objects keep their shape. An object's members land in
// a map and come out sorted by key, not in their original order.
tinygltf::Value ToGltf(const JsonValue& v) {
  switch (v.kind()) {
    case JsonValue::Kind::Null: return tinygltf::Value();
    case JsonValue::Kind::Bool: return tinygltf::Value(v.asBool());
    // tinygltf stores integers as int, so integers in custom properties have to lie within int's
    // range.
    case JsonValue::Kind::Integer: return tinygltf::Value(static_cast<int>(v.asInteger()));
    case JsonValue::Kind::Float: return tinygltf::Value(v.asDouble());
    case JsonValue::Kind::String: return tinygltf::Value(v.asString());
    case JsonValue::Kind::Array: {
      tinygltf::Value::Array items;
      for (const auto& item : v.items()) items.push_back(ToGltf(item));
      return tinygltf::Value(items);
    }
    case JsonValue::Kind::Object: {
      tinygltf::Value::Object members;
      for (const auto& [key, value] : v.members()) members[key] = ToGltf(value);
      return tinygltf::Value(members);
    }
  }
  return tinygltf::Value();
}

}  // namespace

// Keeps the tinygltf types inside this source file; the header only declares the struct, so its
// users need not include that library.
struct GlbBuilder::Model {
  tinygltf::Model gltf;
};

GlbBuilder::GlbBuilder() : model_(std::make_unique<Model>()) {
  model_->gltf.asset.version = "2.0";
  model_->gltf.asset.generator = "pelorin-bundle";
  // Buffer 0 and scene 0 exist from the start: AddView appends to the first and AddNode puts root
  // nodes in the second without checking.
  model_->gltf.buffers.emplace_back();
  model_->gltf.scenes.emplace_back();
  model_->gltf.defaultScene = 0;
}

// Defaulted here and not in the header because unique_ptr needs the complete Model to delete it. A
// moved-from builder has a null model_, so it may only be destroyed or assigned to.
GlbBuilder::~GlbBuilder() = default;
GlbBuilder::GlbBuilder(GlbBuilder&&) noexcept = default;
GlbBuilder& GlbBuilder::operator=(GlbBuilder&&) noexcept = default;

int GlbBuilder::AddNode(const std::string& name, int parent) {
  auto& g = model_->gltf;
  tinygltf::Node node;
  node.name = name;
  g.nodes.push_back(node);
  // The node is stored before the parent is looked up: push_back can move the whole vector, and a
  // reference to the parent's child list taken earlier would dangle.
  int index = static_cast<int>(g.nodes.size()) - 1;
  (parent < 0 ? g.scenes[0].nodes : g.nodes[static_cast<size_t>(parent)].children).push_back(index);
  return index;
}

// The setters index the node list unchecked, so `node` must be an index that AddNode returned on
// this same builder.
void GlbBuilder::SetTranslation(int node, float x, float y, float z) { model_->gltf.nodes[static_cast<size_t>(node)].translation = {x, y, z}; }
void GlbBuilder::SetRotation(int node, float x, float y, float z, float w) { model_->gltf.nodes[static_cast<size_t>(node)].rotation = {x, y, z, w}; }
void GlbBuilder::SetScale(int node, float x, float y, float z) { model_->gltf.nodes[static_cast<size_t>(node)].scale = {x, y, z}; }
// Replaces the node's properties as a whole; a second call does not merge with the first.
void GlbBuilder::SetExtras(int node, const JsonValue& properties) { model_->gltf.nodes[static_cast<size_t>(node)].extras = ToGltf(properties); }

// Copies the bytes to the end of the shared buffer and returns the new view's index. Zero bytes
// are added first until the offset is a multiple of 4, as glTF wants for float and 32-bit index
// data: after a 10-byte picture the next view starts at 12. The padding belongs to no view's
// length.
int GlbBuilder::AddView(const void* data, size_t bytes, int target) {
  auto& g = model_->gltf;
  auto& buffer = g.buffers[0].data;
  while (buffer.size() % 4) buffer.push_back(0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = buffer.size();
  view.byteLength = bytes;
  view.target = target;
  const auto* p = static_cast<const unsigned char*>(data);
  buffer.insert(buffer.end(), p, p + bytes);
  g.bufferViews.push_back(view);
  return static_cast<int>(g.bufferViews.size()) - 1;
}

int GlbBuilder::AddAccessor(int view, int componentType, int type, size_t count, const float* min, const float* max) {
  tinygltf::Accessor a;
  a.bufferView = view;
  a.componentType = componentType;
  a.type = type;
  a.count = count;
  // Bounds are stored only when both are given. Three numbers are read from each, so they suit
  // VEC3 data only; glTF requires them for POSITION.
  if (min && max) {
    a.minValues.assign(min, min + 3);
    a.maxValues.assign(max, max + 3);
  }
  model_->gltf.accessors.push_back(a);
  return static_cast<int>(model_->gltf.accessors.size()) - 1;
}

int GlbBuilder::AddMaterial(const std::string& name, std::array<float, 4> rgba, const std::string& pictureBytes,
                            const std::string& mimeType) {
  auto& g = model_->gltf;
  tinygltf::Material m;
  m.name = name;
  m.pbrMetallicRoughness.baseColorFactor = {rgba[0], rgba[1], rgba[2], rgba[3]};
  // glTF's default is 1, fully metallic, which would make plain colours look dark without
  // reflections.
  m.pbrMetallicRoughness.metallicFactor = 0;
  if (!pictureBytes.empty()) {
    tinygltf::Image image;
    image.name = name + "Picture";
    image.mimeType = mimeType;
    // The picture is embedded in the shared buffer and not linked as a file, which is why glTF
    // needs its MIME type. The chain runs from material to texture to image to view, each index
    // taken just after its push.
    image.bufferView = AddView(pictureBytes.data(), pictureBytes.size(), 0);
    g.images.push_back(image);
    tinygltf::Texture texture;
    texture.source = static_cast<int>(g.images.size()) - 1;
    g.textures.push_back(texture);
    m.pbrMetallicRoughness.baseColorTexture.index = static_cast<int>(g.textures.size()) - 1;
  }
  g.materials.push_back(m);
  return static_cast<int>(g.materials.size()) - 1;
}

// Expects tightly packed arrays: three floats per position and normal (12 bytes), two per uv (8
// bytes), and 32-bit indices. All three vertex arrays must hold `vertices` entries, and there must
// be at least one, since the bounds start from the first position.
void GlbBuilder::AddMesh(int node, const std::string& name, const float* positions, const float* normals, const float* uv,
                         size_t vertices, const uint32_t* indices, size_t indexCount, int material) {
  auto& g = model_->gltf;
  float lo[3] = {positions[0], positions[1], positions[2]}, hi[3] = {lo[0], lo[1], lo[2]};
  for (size_t i = 0; i < vertices; ++i) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], positions[i * 3 + k]);
      hi[k] = std::max(hi[k], positions[i * 3 + k]);
    }
  }
  tinygltf::Primitive p;
  p.mode = TINYGLTF_MODE_TRIANGLES;
  p.material = material;
  p.attributes["POSITION"] = AddAccessor(AddView(positions, vertices * 12, TINYGLTF_TARGET_ARRAY_BUFFER),
                                         TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, vertices, lo, hi);
  p.attributes["NORMAL"] = AddAccessor(AddView(normals, vertices * 12, TINYGLTF_TARGET_ARRAY_BUFFER),
                                       TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, vertices);
  p.attributes["TEXCOORD_0"] = AddAccessor(AddView(uv, vertices * 8, TINYGLTF_TARGET_ARRAY_BUFFER),
                                           TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, vertices);
  p.indices = AddAccessor(AddView(indices, indexCount * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, indexCount);
  tinygltf::Mesh mesh;
  mesh.name = name;
  mesh.primitives.push_back(p);
  g.meshes.push_back(mesh);
  // A node refers to one mesh, so adding a second shape to the same node replaces the first one's
  // reference.
  g.nodes[static_cast<size_t>(node)].mesh = static_cast<int>(g.meshes.size()) - 1;
}

// Builds six separate faces of four vertices, 24 vertices and 36 indices in all. Corners are not
// shared between faces because each face needs its own normal and uv there.
void GlbBuilder::AddBox(int node, float sizeX, float sizeY, float sizeZ, int material) {
  std::vector<float> positions, normals, uv;
  std::vector<uint32_t> indices;
  const float h[3] = {sizeX / 2, sizeY / 2, sizeZ / 2};
  // Each face: its normal axis and sign, and two axes u, v with u x v = normal (counter-clockwise).
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign : {1, -1}) {
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      // Swapping the axes flips the winding for the negative side. For axis 0, y cross z gives +x;
      // after the swap, z cross y gives -x, so both faces still point outwards.
      if (sign < 0) std::swap(u, v);
      auto base = static_cast<uint32_t>(positions.size() / 3);
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners) {
        float p[3] = {0, 0, 0}, n[3] = {0, 0, 0};
        p[axis] = sign * h[axis];
        p[u] = c[0] * h[u];
        p[v] = c[1] * h[v];
        n[axis] = static_cast<float>(sign);
        positions.insert(positions.end(), p, p + 3);
        normals.insert(normals.end(), n, n + 3);
        // Maps corner values from -1..1 to 0..1 and flips the second axis, since v runs downwards
        // in glTF: corner (-1, -1) gets uv (0, 1), the picture's bottom left.
        uv.push_back((c[0] + 1) / 2);
        uv.push_back((1 - c[1]) / 2);
      }
      // Two triangles per face, offset by the vertices already present: the second face has base 4
      // and uses 4, 5, 6 and 4, 6, 7.
      for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    }
  }
  AddMesh(node, model_->gltf.nodes[static_cast<size_t>(node)].name + "Box", positions.data(), normals.data(), uv.data(),
          positions.size() / 3, indices.data(), indices.size(), material);
}

void GlbBuilder::AddPlane(int node, float sizeX, float sizeZ, int material) {
  float x = sizeX / 2, z = sizeZ / 2;
  const float positions[] = {-x, 0, -z, -x, 0, z, x, 0, z, x, 0, -z};
  const float normals[] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
  // Seen from above with +z up the picture, glTF's right is -x: the picture's top left is (+x, +z).
  const float uv[] = {1, 1, 1, 0, 0, 0, 0, 1};
  // The first triangle runs (-x, -z), (-x, +z), (+x, +z), which is counter-clockwise seen from
  // above and so agrees with the +y normals. Reordering the positions would turn the plane's front
  // face down.
  const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
  AddMesh(node, model_->gltf.nodes[static_cast<size_t>(node)].name + "Plane", positions, normals, uv, 4, indices, 6, material);
}

void GlbBuilder::AddPicture(int node, float width, float height, int material) {
  float x = width / 2, y = height / 2;
  // Top left, bottom left, bottom right, top right; glTF pictures start at their top left.
  const float positions[] = {-x, y, 0, -x, -y, 0, x, -y, 0, x, y, 0};
  const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const float uv[] = {0, 0, 0, 1, 1, 1, 1, 0};
  const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
  AddMesh(node, model_->gltf.nodes[static_cast<size_t>(node)].name + "Picture", positions, normals, uv, 4, indices, 6, material);
}

// Uses at(), so an index of -1, which the shapes take as no material, throws here.
void GlbBuilder::SetAlphaBlend(int material) { model_->gltf.materials.at(static_cast<size_t>(material)).alphaMode = "BLEND"; }
void GlbBuilder::SetDoubleSided(int material) { model_->gltf.materials.at(static_cast<size_t>(material)).doubleSided = true; }

std::string GlbBuilder::Write() const {
  std::ostringstream out;
  tinygltf::TinyGLTF writer;
  tinygltf::Model copy = model_->gltf;
  // glTF does not allow a buffer of zero length, so a model of bare nodes is written without one.
  // The change is made on the copy, leaving buffer 0 in place for later Add calls.
  if (copy.buffers[0].data.empty()) copy.buffers.clear();
  // The two flags turn pretty printing off and binary output on.
  writer.WriteGltfSceneToStream(&copy, out, false, true);
  return out.str();
}

}  // namespace pel::content
