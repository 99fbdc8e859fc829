#pragma once
// Authoring glTF binary models in code, for the content tool's sample floor and for tests.
// Everything is given in glTF's own right-handed coordinates; the engine mirrors x on load.
#include <array>
#include <memory>
#include <string>

#include "engine/json/JsonValue.h"

namespace pel::content {

class GlbBuilder {
 public:
  GlbBuilder();
  ~GlbBuilder();
  GlbBuilder(const GlbBuilder&) = delete;
  GlbBuilder& operator=(const GlbBuilder&) = delete;
  GlbBuilder(GlbBuilder&&) noexcept;
  GlbBuilder& operator=(GlbBuilder&&) noexcept;

  /// A new node under `parent` (-1: a root of the scene); returns its index.
  int AddNode(const std::string& name, int parent = -1);
  void SetTranslation(int node, float x, float y, float z);
  /// Rotation as a unit quaternion (x, y, z, w).
  void SetRotation(int node, float x, float y, float z, float w);
  void SetScale(int node, float x, float y, float z);
  /// The node's custom properties (an object: tag, collider, components, ...).
  void SetExtras(int node, const JsonValue& properties);

  /// A material of one colour (RGBA from 0 to 1), optionally showing a PNG or JPEG picture;
  /// returns its index.
  int AddMaterial(const std::string& name, std::array<float, 4> rgba, const std::string& pictureBytes = {},
                  const std::string& mimeType = "image/png");
  /// Gives `node` a box of that size centred on it (-1 material: none).
  void AddBox(int node, float sizeX, float sizeY, float sizeZ, int material = -1);
  /// Gives `node` a flat rectangle on its x-z plane, facing +y, whose picture reads upright from
  /// above with its top towards +z.
  void AddPlane(int node, float sizeX, float sizeZ, int material = -1);

  /// Gives `node` a flat `width` x `height` rectangle on its x-y plane, facing +z, that shows
  /// its material's picture upright to a viewer in front of it.
  void AddPicture(int node, float width, float height, int material = -1);
  /// Makes a material blend with what lies behind it (glTF's "BLEND") or show both sides.
  void SetAlphaBlend(int material);
  void SetDoubleSided(int material);

  /// The model as ".glb" bytes.
  std::string Write() const;

 private:
  struct Model;
  int AddView(const void* data, size_t bytes, int target);
  int AddAccessor(int view, int componentType, int type, size_t count, const float* min = nullptr, const float* max = nullptr);
  void AddMesh(int node, const std::string& name, const float* positions, const float* normals, const float* uv,
               size_t vertices, const uint32_t* indices, size_t indexCount, int material);
  std::unique_ptr<Model> model_;
};

}  // namespace pel::content
