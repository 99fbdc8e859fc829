/*
 * Keeps one entry per mesh or texture, keyed by the source's address, with a weak pointer and a
 * record of what was last uploaded. Lookups compare that record with the source and upload again
 * on a difference, reusing the same GL names. EndFrame closes the cycle: it advances the frame
 * number that limits texture checks and drops entries whose source has died.
 */
#include "engine/render/GpuCache.h"

#include <epoxy/gl.h>

#include <cstddef>

namespace pel {
namespace {

// Leaves the new texture bound, which the constructor relies on for its upload.
GLuint NewTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return name;
}

// Stores the bound array buffer and the layout in the bound vertex array, so both must be bound
// before the call.
void Attribute(GLuint index, GLint components, GLsizei stride, size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

}  // namespace

GpuCache::GpuCache() {
  white_ = NewTexture();
  const uint8_t pixel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  // The white pixel gets no generated mipmaps, and nearest filtering needs none.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glGenVertexArrays(1, &streamVao_);
  glGenBuffers(1, &streamBuffer_);
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
  const auto stride = static_cast<GLsizei>(sizeof(DynamicVertex));
  // Attribute 1, the normal, has no array here; DrawDynamic supplies one constant value for it.
  Attribute(0, 3, stride, offsetof(DynamicVertex, position));
  Attribute(2, 2, stride, offsetof(DynamicVertex, uv));
  Attribute(3, 4, stride, offsetof(DynamicVertex, color));
  glBindVertexArray(0);
}

GpuCache::~GpuCache() {
  for (auto& [key, entry] : meshes_) {
    glDeleteVertexArrays(1, &entry.gpu.vao);
    glDeleteBuffers(1, &entry.gpu.vertexBuffer);
    glDeleteBuffers(1, &entry.gpu.indexBuffer);
  }
  for (auto& [key, entry] : textures_) glDeleteTextures(1, &entry.name);
  glDeleteTextures(1, &white_);
  glDeleteVertexArrays(1, &streamVao_);
  glDeleteBuffers(1, &streamBuffer_);
}

// The returned pointer survives later insertions into the map but not the entry's removal in
// EndFrame. Edits that keep the same vertex buffer and counts, such as moved vertices or new
// normals, are noticed only through a new `revision`.
const GpuMesh* GpuCache::MeshFor(const std::shared_ptr<Mesh>& mesh) {
  if (!mesh || mesh->indices.empty() || mesh->vertices.empty()) return nullptr;
  MeshEntry& entry = meshes_[mesh.get()];
  // A new mesh can be allocated at a dead one's address before EndFrame runs; comparing the locked
  // weak pointer catches that.
  bool same = entry.gpu.vao && entry.source.lock() == mesh && entry.revision == mesh->revision &&
              entry.data == mesh->vertices.data() && entry.vertices == mesh->vertices.size() &&
              entry.indices == mesh->indices.size();
  if (!same) {
    entry.source = mesh;
    Upload(entry, *mesh);
  }
  return &entry.gpu;
}

void GpuCache::Upload(MeshEntry& entry, const Mesh& mesh) {
  if (!entry.gpu.vao) {
    glGenVertexArrays(1, &entry.gpu.vao);
    glGenBuffers(1, &entry.gpu.vertexBuffer);
    glGenBuffers(1, &entry.gpu.indexBuffer);
  }
  const size_t n = mesh.vertices.size();
  std::vector<float> interleaved;
  // Eight floats per vertex, 32 bytes: position at byte 0, normal at 12, coordinates at 24.
  // Missing normals become up and missing coordinates (0, 0), so short arrays are never read past
  // their end.
  interleaved.reserve(n * 8);
  for (size_t i = 0; i < n; ++i) {
    Vec3 p = mesh.vertices[i];
    Vec3 normal = i < mesh.normals.size() ? mesh.normals[i] : vec3::up;
    Vec2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vec2(0, 0);
    for (float f : {p.x, p.y, p.z, normal.x, normal.y, normal.z, uv.x, uv.y}) interleaved.push_back(f);
  }
  std::vector<uint32_t> indices;
  indices.reserve(mesh.indices.size());
  // Indices past the vertices would read outside the buffer; they collapse onto vertex 0.
  for (uint32_t i : mesh.indices) indices.push_back(i < n ? i : 0);
  // The index buffer binding belongs to the vertex array, so the vertex array must be bound before
  // it and released before other index buffers are bound.
  glBindVertexArray(entry.gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, entry.gpu.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.gpu.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = 8 * sizeof(float);
  Attribute(0, 3, stride, 0);
  Attribute(1, 3, stride, 3 * sizeof(float));
  Attribute(2, 2, stride, 6 * sizeof(float));
  glBindVertexArray(0);
  entry.revision = mesh.revision;
  entry.data = mesh.vertices.data();
  entry.vertices = n;
  entry.indices = mesh.indices.size();
}

// Hashes 61 pixels spread evenly from first to last, to keep the check cheap: of 65536 pixels, i =
// 1 reads pixel 1092 and i = 60 reads 65535. A change that falls between samples shows only if the
// revision, size or buffer changes too.
GpuCache::TextureFingerprint GpuCache::Fingerprint(const Texture& texture) {
  TextureFingerprint f{texture.pixels.data(), texture.width, texture.height, texture.revision, 1469598103934665603ull};
  const size_t pixels = texture.pixels.size() / 4;
  constexpr size_t kSamples = 61;
  for (size_t i = 0; pixels > 0 && i < kSamples; ++i) {
    const uint8_t* p = texture.pixels.data() + (i * (pixels - 1) / (kSamples - 1)) * 4;
    for (int k = 0; k < 4; ++k) f.sample = (f.sample ^ p[k]) * 1099511628211ull;
  }
  return f;
}

// An upload changes the 2D binding of the active texture unit, so fetch names before binding
// textures for a draw.
uint32_t GpuCache::TextureFor(const std::shared_ptr<Texture>& texture) {
  // A buffer shorter than its size claims also gets white, since glTexImage2D would read beyond
  // it.
  if (!texture || texture->empty() ||
      texture->pixels.size() < static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4) {
    return white_;
  }
  TextureEntry& entry = textures_[texture.get()];
  // Fingerprints are taken once per frame at most; pixels edited after a texture's first use in a
  // frame appear in the next one.
  if (entry.name && entry.checkedFrame == frame_ && entry.source.lock() == texture) return entry.name;
  entry.checkedFrame = frame_;
  TextureFingerprint f = Fingerprint(*texture);
  if (!entry.name || entry.source.lock() != texture || !(entry.fingerprint == f)) {
    entry.source = texture;
    entry.fingerprint = f;
    Upload(entry, *texture);
  }
  return entry.name;
}

void GpuCache::Upload(TextureEntry& entry, const Texture& texture) {
  if (!entry.name) entry.name = NewTexture();
  glBindTexture(GL_TEXTURE_2D, entry.name);
  // Rows go up from the top: texture coordinate t = 0 is the picture's top row.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.pixels.data());
  glGenerateMipmap(GL_TEXTURE_2D);
}

void GpuCache::DrawDynamic(const std::vector<DynamicVertex>& vertices) {
  if (vertices.empty()) return;
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
  // Replaces the whole storage, so the driver need not wait for a draw still reading the old
  // vertices.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(DynamicVertex)), vertices.data(), GL_STREAM_DRAW);
  // Gives every streamed vertex an upward normal, for programs that read attribute 1.
  glVertexAttrib3f(1, 0, 1, 0);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  glBindVertexArray(0);
}

void GpuCache::EndFrame() {
  ++frame_;
  // Runs with the context current, as the GL names are deleted before their entry is erased.
  std::erase_if(meshes_, [](auto& item) {
    if (!item.second.source.expired()) return false;
    glDeleteVertexArrays(1, &item.second.gpu.vao);
    glDeleteBuffers(1, &item.second.gpu.vertexBuffer);
    glDeleteBuffers(1, &item.second.gpu.indexBuffer);
    return true;
  });
  std::erase_if(textures_, [](auto& item) {
    if (!item.second.source.expired()) return false;
    glDeleteTextures(1, &item.second.name);
    return true;
  });
}

}  // namespace pel
