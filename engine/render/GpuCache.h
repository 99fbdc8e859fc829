#pragma once
// GPU copies of meshes and textures, made on first use and made again when their source
// changes (a new revision, a new pixel buffer, a new size or different sampled pixels); copies
// whose source is gone are released at the end of each frame. Also the stream of geometry
// rebuilt every frame. Needs the renderer's context current.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/DynamicVertex.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace pel {

struct GpuMesh {
  uint32_t vao = 0;
  uint32_t vertexBuffer = 0;
  uint32_t indexBuffer = 0;
};

class GpuCache {
 public:
  GpuCache();
  ~GpuCache();
  GpuCache(const GpuCache&) = delete;
  GpuCache& operator=(const GpuCache&) = delete;

  /// The mesh's buffers (positions, normals and coordinates at attributes 0 to 2); null for a
  /// mesh without triangles.
  const GpuMesh* MeshFor(const std::shared_ptr<Mesh>& mesh);
  /// The texture's name; a white pixel for a null or empty texture.
  uint32_t TextureFor(const std::shared_ptr<Texture>& texture);
  uint32_t white() const { return white_; }
  /// Draws `vertices` as triangles (attributes 0, 2 and 3) with the current program.
  void DrawDynamic(const std::vector<DynamicVertex>& vertices);
  /// Releases the copies of meshes and textures that no longer exist.
  void EndFrame();

 private:
  struct MeshEntry {
    std::weak_ptr<Mesh> source;
    GpuMesh gpu;
    uint32_t revision = 0;
    const void* data = nullptr;
    size_t vertices = 0;
    size_t indices = 0;
  };
  struct TextureFingerprint {
    const void* data = nullptr;
    int width = 0;
    int height = 0;
    uint32_t revision = 0;
    uint64_t sample = 0;
    bool operator==(const TextureFingerprint&) const = default;
  };
  struct TextureEntry {
    std::weak_ptr<Texture> source;
    uint32_t name = 0;
    TextureFingerprint fingerprint;
    uint64_t checkedFrame = 0;
  };
  static TextureFingerprint Fingerprint(const Texture& texture);
  void Upload(MeshEntry& entry, const Mesh& mesh);
  void Upload(TextureEntry& entry, const Texture& texture);

  std::unordered_map<const Mesh*, MeshEntry> meshes_;
  std::unordered_map<const Texture*, TextureEntry> textures_;
  uint32_t white_ = 0;
  uint32_t streamVao_ = 0;
  uint32_t streamBuffer_ = 0;
  uint64_t frame_ = 1;
};

}  // namespace pel
