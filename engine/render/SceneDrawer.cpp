/*
 * Draws the 3D part of a view through two GL programs, one that fills the target with a picture
 * and one shared by meshes, scene pictures, ribbons and particles. DrawWorld first has
 * CollectMeshes turn the live renderers into opaque and transparent parts, then runs the passes in
 * an order that lets the depth buffer settle what hides what. It makes the mesh program current
 * once and the passes rely on that. UseMaterial sets textures, uniforms, blending and depth writes
 * before each draw, so no draw inherits them from the one before. Ribbons, particles and pictures
 * are rebuilt into one scratch vertex list and drawn before the next reuses it.
 */
#include "engine/render/SceneDrawer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace pel {
namespace {

// Texture coordinates arrive with their origin at the bottom left; textures are stored top row
// first, so t flips once here.
const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModelViewProjection;
uniform mat3 uNormalToWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = uModelViewProjection * vec4(aPosition, 1.0);
  vNormal = uNormalToWorld * aNormal;
  vUv = vec2(aUv.x, 1.0 - aUv.y);
  vColor = aColor;
})";

// The light comes from a fixed world direction. With uLit at 1 a face turned away keeps 0.55 of
// its colour and one facing the light gets 1.0; at 60 degrees, diffuse is 0.5 and the factor
// 0.775. With uLit at 0 the factor is 1. Emission is added after the lighting, so shade does not
// dim it.
const char* kMeshFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uMainTex;
uniform sampler2D uEmissionMap;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uLit;
uniform float uCutoff;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() {
  vec4 c = texture(uMainTex, vUv) * uColor * vColor;
  if (c.a < uCutoff) discard;
  vec3 toLight = normalize(vec3(0.3, 0.8, -0.5));
  float diffuse = max(dot(normalize(vNormal), toLight), 0.0);
  float light = mix(1.0, 0.55 + 0.45 * diffuse, uLit);
  oColor = vec4(c.rgb * light + uEmission * texture(uEmissionMap, vUv).rgb, c.a);
})";

// The corners come from the vertex number, so no vertex buffer is needed: 0 to 3 give (0,0),
// (1,0), (0,1) and (1,1), which is strip order, and scaling to -1..1 covers the target.
const char* kBackgroundVertex = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  vUv = vec2(corner.x, 1.0 - corner.y);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
})";

// Alpha is forced to 1, so a translucent picture still leaves an opaque background.
const char* kBackgroundFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uMainTex;
in vec2 vUv;
out vec4 oColor;
void main() { oColor = vec4(texture(uMainTex, vUv).rgb, 1.0); })";

/// Lines and particles always blend (their colours fade) and never hide what lies behind them.
void Blend() {
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the target's coverage survives: alpha 0.5 over an opaque
  // pixel gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
}

bool InTree(const Component& component, const GameObject* root) {
  return !root || component.transform().IsChildOf(root->transform());
}

/// Two triangles over `rect` in the x-y plane of `model`, texture coordinates from `uv`.
void PictureQuad(const Mat4& model, const Rect& rect, const Rect& uv, Vec4 color, std::vector<DynamicVertex>& out) {
  // The same fractions pick the position and the texture coordinate, so a negative uv width or
  // height mirrors the picture.
  auto corner = [&](float fx, float fy) {
    Vec3 at = Vec3(model * Vec4(rect.x + rect.width * fx, rect.y + rect.height * fy, 0, 1));
    return DynamicVertex{at, {uv.x + uv.width * fx, uv.y + uv.height * fy}, color};
  };
  const DynamicVertex a = corner(0, 0), b = corner(1, 0), c = corner(1, 1), d = corner(0, 1);
  out.assign({a, d, c, a, c, b});
}

// The shader's name decides: "Unlit" may stand anywhere in it, "UI" only at its start. A null
// material counts as lit.
bool Unlit(const Material* material) {
  return material && (material->shader.find("Unlit") != std::string::npos || material->shader.find("UI") == 0);
}

}  // namespace

// One index range of a mesh with the material it is drawn with. The pointers are borrowed for a
// single DrawWorld call. The depth is the camera-space z of the mesh's bounds centre, larger when
// farther away.
struct SceneDrawer::Part {
  const MeshRenderer* renderer = nullptr;
  const GpuMesh* gpu = nullptr;
  const Material* material = nullptr;
  Mat4 model{1.0f};
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  float depth = 0;
};

SceneDrawer::SceneDrawer(GpuCache& cache)
    : cache_(cache), meshProgram_(kMeshVertex, kMeshFragment), backgroundProgram_(kBackgroundVertex, kBackgroundFragment) {}

void SceneDrawer::DrawBackground(const std::shared_ptr<Texture>& background) {
  if (!background || background->empty()) return;
  // With the depth test off GL writes no depth either, so whatever is drawn next lands in front of
  // the picture.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  backgroundProgram_.Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, cache_.TextureFor(background));
  backgroundProgram_.Set("uMainTex", 0);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void SceneDrawer::CollectMeshes(const ViewSetup& view, const GameObject* only, std::vector<Part>& opaque,
                                std::vector<Part>& transparent) {
  for (MeshRenderer* renderer : GameObject::FindObjectsOfType<MeshRenderer>()) {
    if (!renderer->isActiveAndEnabled() || !InTree(*renderer, only)) continue;
    auto* filter = renderer->GetComponent<MeshFilter>();
    if (!filter || !filter->mesh) continue;
    // A mesh for which the cache gives no GPU copy is skipped.
    const GpuMesh* gpu = cache_.MeshFor(filter->mesh);
    if (!gpu) continue;
    const Mesh& mesh = *filter->mesh;
    Part part{renderer, gpu, nullptr, renderer->transform().localToWorldMatrix()};
    Vec3 centre = Vec3(part.model * Vec4(mesh.bounds.center, 1));
    part.depth = (view.view * Vec4(centre, 1)).z;
    std::vector<SubMesh> ranges = renderer->subMeshes;
    // A renderer without ranges of its own draws the whole mesh as one range.
    if (ranges.empty()) ranges.push_back({0, static_cast<uint32_t>(mesh.indices.size())});
    // Ranges and materials pair up by index, and a range without a material slot is not drawn. A
    // slot holding null is drawn, as opaque.
    for (size_t i = 0; i < ranges.size() && i < renderer->materials.size(); ++i) {
      const SubMesh& range = ranges[i];
      if (range.firstIndex >= mesh.indices.size()) continue;
      part.material = renderer->materials[i].get();
      part.firstIndex = range.firstIndex;
      // Cuts a range at the end of the index list: of 300 indices, a range of 90 from 240 keeps
      // 60. The check above keeps the subtraction from wrapping around.
      part.indexCount = std::min<uint32_t>(range.indexCount, static_cast<uint32_t>(mesh.indices.size()) - range.firstIndex);
      (part.material && part.material->transparent() ? transparent : opaque).push_back(part);
    }
  }
  // Blending needs far parts first. The ranges of one renderer share a depth, and the stable sort
  // keeps them in their listed order. Opaque parts need no sorting, as the depth test resolves
  // them.
  std::stable_sort(transparent.begin(), transparent.end(), [](const Part& a, const Part& b) { return a.depth > b.depth; });
}

// Puts the main texture on unit 0 and the emission map on unit 1. Null stands for a default
// material. Callers that need blending whatever the material says must call Blend after this,
// since the last step may turn it off.
void SceneDrawer::UseMaterial(const Material* material, bool lit) {
  static const Material kPlain;
  const Material& m = material ? *material : kPlain;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, cache_.TextureFor(m.mainTexture()));
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, cache_.TextureFor(m.GetTexture("_EmissionMap")));
  meshProgram_.Set("uMainTex", 0);
  meshProgram_.Set("uEmissionMap", 1);
  meshProgram_.Set("uColor", m.color());
  Vec4 emission = m.HasProperty("_EmissionColor") ? m.GetColor("_EmissionColor") : Vec4(0, 0, 0, 1);
  meshProgram_.Set("uEmission", Vec3(emission));
  meshProgram_.Set("uLit", lit && !Unlit(material) ? 1.0f : 0.0f);
  // Without cut-out the threshold is -1, below any alpha from 0 to 1, so the shader discards
  // nothing.
  meshProgram_.Set("uCutoff", m.cutout() ? (m.HasProperty("_Cutoff") ? m.GetFloat("_Cutoff") : 0.5f) : -1.0f);
  if (m.transparent()) {
    Blend();
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
}

void SceneDrawer::DrawPart(const Part& part, const ViewSetup& view) {
  UseMaterial(part.material, true);
  meshProgram_.Set("uModelViewProjection", view.projection * view.view * part.model);
  // The inverse transpose keeps normals upright on stretched surfaces: a scale of (2, 1, 1)
  // multiplies a normal's x by 0.5. The shader normalises the length afterwards.
  meshProgram_.Set("uNormalToWorld", glm::transpose(glm::inverse(Mat3(part.model))));
  bool mirrored = glm::determinant(Mat3(part.model)) < 0;
  if (part.material && part.material->doubleSided()) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Fronts wind clockwise on screen; a mirroring transform turns them around.
    glFrontFace(mirrored ? GL_CCW : GL_CW);
  }
  glBindVertexArray(part.gpu->vao);
  // Location 3 is the vertex colour. This constant white applies when the mesh's vertex array
  // enables no colours, leaving the material's colour as it is.
  glVertexAttrib4f(3, 1, 1, 1, 1);
  // With an index buffer bound, the last argument is a byte offset: first index 240 becomes 960.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(part.indexCount), GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<size_t>(part.firstIndex) * sizeof(uint32_t)));
  glBindVertexArray(0);
}

void SceneDrawer::DrawLinesAndParticles(const ViewSetup& view, const GameObject* only) {
  glDisable(GL_CULL_FACE);
  // Ribbons and particle quads are built in world space, so no model matrix takes part.
  meshProgram_.Set("uModelViewProjection", view.projection * view.view);
  meshProgram_.Set("uNormalToWorld", Mat3(1.0f));
  for (LineRenderer* line : GameObject::FindObjectsOfType<LineRenderer>()) {
    if (!line->isActiveAndEnabled() || !InTree(*line, only) || line->BuildRibbon(view.position, scratch_) == 0) continue;
    UseMaterial(line->material.get(), false);
    Blend();
    cache_.DrawDynamic(scratch_);
  }
  // The camera's axes in world space, from which the particle quads are built to face the viewer.
  Vec3 right = view.rotation * vec3::right, up = view.rotation * vec3::up;
  for (ParticleSystem* particles : GameObject::FindObjectsOfType<ParticleSystem>()) {
    if (!particles->isActiveAndEnabled() || !InTree(*particles, only) || particles->BuildQuads(right, up, scratch_) == 0) continue;
    UseMaterial(particles->material.get(), false);
    Blend();
    cache_.DrawDynamic(scratch_);
  }
}

void SceneDrawer::DrawScenePictures(const ViewSetup& view, const GameObject* only) {
  static const Material kPlain;
  for (RawImage* raw : GameObject::FindObjectsOfType<RawImage>()) {
    const RectTransform* rect = raw->rectTransform();
    if (!raw->isActiveAndEnabled() || !rect || !raw->texture || raw->texture->empty() || !InTree(*raw, only) ||
        raw->canvas()) {
      continue;
    }
    // The plain material sets every uniform first; then only the texture on unit 0 is replaced by
    // the picture's own.
    UseMaterial(&kPlain, false);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cache_.TextureFor(raw->texture));
    // A faded picture blends and writes no depth; one at full alpha stays opaque and hides what is
    // drawn behind it later.
    if (raw->color.w < 1) Blend();
    glDisable(GL_CULL_FACE);
    meshProgram_.Set("uModelViewProjection", view.projection * view.view);
    meshProgram_.Set("uNormalToWorld", Mat3(1.0f));
    PictureQuad(raw->transform().localToWorldMatrix(), rect->rect(), raw->uvRect, raw->color, scratch_);
    cache_.DrawDynamic(scratch_);
  }
}

void SceneDrawer::DrawWorld(const ViewSetup& view, const GameObject* only) {
  std::vector<Part> opaque, transparent;
  CollectMeshes(view, only, opaque, transparent);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  meshProgram_.Use();
  for (const Part& part : opaque) DrawPart(part, view);
  DrawScenePictures(view, only);
  for (const Part& part : transparent) DrawPart(part, view);
  DrawLinesAndParticles(view, only);
  // Depth writes must be back on at the end, because glClear obeys the mask and would leave the
  // depth buffer uncleared.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace pel
