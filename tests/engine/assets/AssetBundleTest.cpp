/*
 * Builds small bundles from generated models, pictures and JSON, opens them through AssetBundle
 * and checks the objects, textures and materials that come out. Data runs from GlbBuilder or
 * EncodeToPNG through Pack into a zip with a manifest, and back through one of the bundle openers
 * and a typed load. The fixture gathers error-level log lines in errors_, so the tests can count
 * refusals as well as notice them. The later tests cover unloading, paths inside a package and
 * damaged input.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "apps/bundle/BundleFiles.h"
#include "apps/bundle/GlbBuilder.h"
#include "apps/bundle/SampleMedia.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/assets/ImageConversion.h"
#include "engine/assets/ZipArchive.h"
#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using content::GlbBuilder;

// The parse result is dereferenced without a check, so the text passed in must be valid JSON.
JsonValue Props(const std::string& json) { return *JsonValue::Parse(json); }

/// A prop as a modelling tool would export it: a tagged root with a trigger, a visible child
/// with a picture, a hidden effect, and a component the engine does not know.
std::string PropGlb() {
  // Body is added before Effect, and the model test relies on that order when it fetches children
  // 0 and 1.
  GlbBuilder b;
  int root = b.AddNode("Chest");
  b.SetExtras(root, Props(R"({"tag":"Treasure","collider":"box","isTrigger":true,"size":[4,4,4]})"));
  int body = b.AddNode("Body", root);
  b.SetTranslation(body, 2, 1, 3);
  // The quaternion is in x, y, z, w order. Sine and cosine of 45 degrees are both 0.7071068, so
  // this is a turn of +90 degrees about y in glTF's right-handed space.
  b.SetRotation(body, 0, 0.7071068f, 0, 0.7071068f);
  std::string png = EncodeToPNG(content::MakePicture(8, 4, 0xff0000ffu));
  b.AddBox(body, 1, 1, 1, b.AddMaterial("Wood", {1, 0.5f, 0.25f, 1}, png));
  // One component type the engine knows and one it does not sit side by side, so a single load
  // covers both the real Animator and the fallback that keeps the raw settings.
  b.SetExtras(body, Props(R"({"collider":"mesh","components":[{"type":"Animator","defaultState":"Idle",
      "states":[{"name":"Idle"},{"name":"Open","length":1.5,"endAction":"deactivate"}]},
      {"type":"FxShaderController","matIndex":2}]})"));
  int effect = b.AddNode("Effect", root);
  b.SetExtras(effect, Props(R"({"active":false,"layer":5})"));
  return b.Write();
}

// Fixture that adds an error log and bundle packing to the world and scratch folder of WorldTest.
// The listener captures this, so TearDown has to remove it before the fixture goes away.
class AssetBundleTest : public test::WorldTest {
 protected:
  void SetUp() override {
    test::WorldTest::SetUp();
    logId_ = Debug::AddListener([this](const std::string& m, const std::string&, LogType t) {
      // Only error-level messages are kept. Warnings and plain logs do not affect the counts the
      // tests make.
      if (t == LogType::Error) errors_.push_back(m);
    });
  }
  void TearDown() override {
    Debug::RemoveListener(logId_);
    test::WorldTest::TearDown();
  }
  // Writes the bundle into the scratch folder and returns its full path. It uses EXPECT rather
  // than ASSERT because ASSERT can only be used in functions that return void. A failed pack is
  // reported here, and the caller then goes on with the path.
  std::string Pack(const std::string& file, const BundleManifest& manifest, const std::vector<content::Member>& members) {
    std::string path = (dir_ / file).string();
    std::string error;
    EXPECT_TRUE(content::PackBundle(path, manifest, members, &error)) << error;
    return path;
  }
  // Packs a model, a texture and a material as props.pelorin. The material names its texture
  // "icon" while the manifest says "Icon", so loading it also depends on lookup without regard to
  // case.
  std::string PropBundle() {
    std::string png = EncodeToPNG(content::MakePicture(16, 16, 0x00ff00ffu));
    BundleManifest m{"props", {{"Chest", kAssetModel, "chest.glb"}, {"Icon", kAssetTexture, "icon.png"},
                               {"Glow", kAssetMaterial, "glow.json"}}};
    std::string glow = R"({"shader":"Fx/Glow","colors":[{"property":"_Color","rgba":[1,0,0,1]}],
        "textures":[{"property":"_MainTex","texture":"icon"}],"floats":[{"property":"_FadeOut","value":1}]})";
    return Pack("props.pelorin", m, {{"chest.glb", PropGlb()}, {"icon.png", png}, {"glow.json", glow}});
  }

  int logId_ = 0;
  std::vector<std::string> errors_;
};

TEST_F(AssetBundleTest, ModelBecomesATemplateWithNamesTagsCollidersAndComponents) {
  auto bundle = AssetBundle::LoadFromFile(PropBundle());
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"Chest", "Icon", "Glow"}));
  auto chest = bundle->LoadAsset("chest");
  ASSERT_TRUE(chest) << "names are found without regard to case";
  EXPECT_EQ(chest.get(), bundle->LoadAsset("Chest").get()) << "a second load gives the same template";
  EXPECT_FALSE(chest->inScene());
  EXPECT_EQ(chest->name(), "Chest");
  EXPECT_EQ(chest->tag(), "Treasure");
  auto* trigger = chest->GetComponent<BoxCollider>();
  ASSERT_TRUE(trigger);
  EXPECT_TRUE(trigger->isTrigger);
  EXPECT_EQ(trigger->size, Vec3(4, 4, 4));

  ASSERT_EQ(chest->transform().childCount(), 2);
  GameObject* body = chest->transform().GetChild(0)->gameObject();
  GameObject* effect = chest->transform().GetChild(1)->gameObject();
  EXPECT_EQ(body->name(), "Body");
  EXPECT_EQ(body->transform().localPosition(), Vec3(-2, 1, 3)) << "x is mirrored into the engine's left-handed space";
  // In right-handed space +90 degrees about y takes +x to -z. Mirroring x reverses the turn, so
  // here +x has to end at +z.
  Vec3 turned = body->transform().localRotation() * vec3::right;
  EXPECT_NEAR(turned.z, 1.0f, 1e-5f) << "a right-handed +90 degree turn about y becomes a turn the other way";
  EXPECT_FALSE(effect->activeSelf());
  EXPECT_EQ(effect->layer(), 5);

  // The JSON asked for a "mesh" collider, and what arrives is a box with the size of the 1 x 1 x 1
  // mesh and no trigger flag.
  auto* box = body->GetComponent<BoxCollider>();
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->isTrigger);
  EXPECT_EQ(box->size, Vec3(1, 1, 1)) << "fitted to the mesh";
  auto* animator = body->GetComponent<Animator>();
  ASSERT_TRUE(animator);
  ASSERT_EQ(animator->states.size(), 2u);
  EXPECT_EQ(animator->states[1].endAction, ClipEndAction::DeactivateObject);
  EXPECT_FLOAT_EQ(animator->states[1].length, 1.5f);
  auto* authored = body->GetComponent<AuthoredComponent>();
  ASSERT_TRUE(authored) << "an unknown component is kept with its settings";
  EXPECT_EQ(authored->type, "FxShaderController");
  EXPECT_EQ(authored->settings.Find("matIndex")->asInteger(), 2);

  auto* renderer = body->GetComponent<MeshRenderer>();
  ASSERT_TRUE(renderer && renderer->material());
  EXPECT_EQ(renderer->material()->name, "Wood");
  ASSERT_TRUE(renderer->material()->mainTexture());
  EXPECT_EQ(renderer->material()->mainTexture()->width, 8);
  // PNG is lossless, so the pixels can be compared exactly with a freshly made picture of the same
  // size and colour.
  EXPECT_EQ(renderer->material()->mainTexture()->pixels, content::MakePicture(8, 4, 0xff0000ffu).pixels);
}

TEST_F(AssetBundleTest, TrianglesKeepTheirFrontsAfterTheMirror) {
  GlbBuilder b;
  int node = b.AddNode("Floor");
  b.AddPlane(node, 2, 2);
  BundleManifest m{"floor", {{"Floor", kAssetModel, "floor.glb"}}};
  auto bundle = AssetBundle::LoadFromFile(Pack("floor.pelorin", m, {{"floor.glb", b.Write()}}));
  ASSERT_TRUE(bundle);
  auto floor = bundle->LoadAsset("Floor");
  ASSERT_TRUE(floor);
  const Mesh& mesh = *floor->GetComponent<MeshFilter>()->mesh;
  ASSERT_EQ(mesh.indices.size(), 6u);
  // Takes the corners three at a time, two triangles for the six indices. Mirroring x alone would
  // flip the sign of the cross product's y, so the check holds only if the corner order is
  // reversed along with it.
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    Vec3 a = mesh.vertices[mesh.indices[i]], b1 = mesh.vertices[mesh.indices[i + 1]], c = mesh.vertices[mesh.indices[i + 2]];
    // Clockwise seen from above in the engine's left-handed space: the edges' cross product
    // then points up, out of the front.
    EXPECT_GT(glm::cross(b1 - a, c - a).y, 0) << "triangle " << i / 3 << " must face up";
  }
  EXPECT_EQ(mesh.normals[0], vec3::up);
  EXPECT_FLOAT_EQ(mesh.bounds.size.x, 2);
}

TEST_F(AssetBundleTest, TexturesMaterialsAndBytesLoadFromTheBundle) {
  auto bundle = AssetBundle::LoadFromFile("file://" + PropBundle());
  ASSERT_TRUE(bundle);
  auto icon = bundle->LoadTexture("Icon");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 16);
  auto glow = bundle->LoadMaterial("glow");
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->shader, "Fx/Glow");
  EXPECT_EQ(glow->mainTexture(), icon) << "the material's texture is the bundle's texture asset";
  EXPECT_FLOAT_EQ(glow->GetFloat("_FadeOut"), 1);
  EXPECT_EQ(glow->color(), Vec4(1, 0, 0, 1));
  EXPECT_FALSE(bundle->LoadTexture("Chest")) << "a model is not a texture";
  EXPECT_FALSE(bundle->LoadAsset("Icon")) << "a texture is not an object";
  EXPECT_FALSE(bundle->LoadAsset("Missing"));
  // The three refusals are the two loads of the wrong kind and the missing name. The count also
  // shows that the successful loads above logged no error.
  EXPECT_EQ(errors_.size(), 3u) << "one line per refused load";
}

TEST_F(AssetBundleTest, UnloadKeepsOrDestroysWhatWasLoaded) {
  // PropBundle writes props.pelorin as a side effect, and the in-memory bundle below reads that
  // same file, so this line has to come first.
  auto first = AssetBundle::LoadFromFile(PropBundle());
  auto second = AssetBundle::LoadFromMemory([&] {
    std::ifstream in(dir_ / "props.pelorin", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }());
  ASSERT_TRUE(first && second);
  // The list is static, so a count of 2 also needs every bundle from earlier tests to be gone.
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 2u);
  auto kept = first->LoadAsset("Chest");
  // A Ref turns false once its object is destroyed, so it can tell a destroyed template from a
  // kept one.
  Ref<GameObject> keptRef(kept.get());
  first->Unload(false);
  EXPECT_FALSE(first->isLoaded());
  EXPECT_TRUE(keptRef) << "Unload(false) keeps the loaded template";
  GameObject* copy = GameObject::Instantiate(*kept);
  EXPECT_EQ(copy->tag(), "Treasure");
  EXPECT_FALSE(first->LoadAsset("Chest")) << "nothing more comes from an unloaded bundle";

  // The pointer returned by LoadAsset is dropped at the end of this statement, so the test holds
  // only the Ref. The first bundle is already unloaded, which leaves the second for
  // UnloadAllAssetBundles to act on.
  Ref<GameObject> destroyed(second->LoadAsset("Chest").get());
  AssetBundle::UnloadAllAssetBundles(true);
  EXPECT_FALSE(destroyed) << "Unload(true) destroys the templates";
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  EXPECT_EQ(copy->tag(), "Treasure") << "instances keep their own copies";
}

TEST_F(AssetBundleTest, PackagedPathsOpenInsideAPackageOrItsFolder) {
  std::string bundlePath = PropBundle();
  std::string bytes;
  // The bundle is itself a zip with manifest.json at its root. Below, its bytes become one member
  // of another zip.
  ASSERT_TRUE(ZipReader::OpenFile(bundlePath)->Read("manifest.json", bytes));
  std::ifstream in(bundlePath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::string package = (dir_ / "app.apk").string();
  ASSERT_TRUE(WriteZipFile(package, {{"classes.dex", "x"}, {"assets/AssetBundle/ui.pelorin", s.str()}}));
  // The part before "!" names the package and the part after it names the member inside.
  auto inside = AssetBundle::LoadFromPackagedPath("jar:file://" + package + "!/assets/AssetBundle/ui.pelorin");
  ASSERT_TRUE(inside);
  EXPECT_TRUE(inside->LoadAsset("Chest"));

  // Here a plain folder takes the package's place in the same kind of path. The directories must
  // exist first, because copy_file does not create them.
  std::filesystem::create_directories(dir_ / "unpacked/assets/AssetBundle");
  std::filesystem::copy_file(bundlePath, dir_ / "unpacked/assets/AssetBundle/ui.pelorin");
  auto folder = AssetBundle::LoadFromPackagedPath("jar:file://" + (dir_ / "unpacked").string() + "!/assets/AssetBundle/ui.pelorin");
  EXPECT_TRUE(folder);
  EXPECT_FALSE(AssetBundle::LoadFromPackagedPath("jar:file://" + package + "!/assets/AssetBundle/none.pelorin"));
}

/// A PNG whose header claims a size far beyond the cap.
std::string HugePng() {
  std::string png = EncodeToPNG(content::MakePicture(4, 4, 0xffffffffu));
  // Width and height are big-endian at offset 16, after the 8-byte signature and the chunk's
  // 4-byte length and 4-byte type. 0x7530 is 30000.
  const unsigned char size[8] = {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30};  // 30000 x 30000
  png.replace(16, 8, reinterpret_cast<const char*>(size), 8);
  return png;
}

// Each case must fail at its own stage and log exactly one error. The bundles are all written
// before the loop starts, so errors from writing them cannot enter a case's count.
TEST_F(AssetBundleTest, UnsoundBundlesAndAssetsAreRefusedWithOneLine) {
  std::string glb = PropGlb();
  std::string shortGlb = glb.substr(0, glb.size() - 40);
  // A well-formed model whose only trouble is the collider kind "cone".
  std::string badIndex = [] {
    GlbBuilder b;
    int node = b.AddNode("Broken");
    b.SetExtras(node, Props(R"({"collider":"cone"})"));
    return b.Write();
  }();
  // packed tells where the refusal is due: false means the bundle must not open, true means it
  // opens and loading the asset must fail.
  struct Case {
    const char* what;
    std::string file;
    bool packed;
    std::string asset;
  };
  std::ofstream(dir_ / "notzip.pelorin") << "this is no archive";
  ASSERT_TRUE(WriteZipFile((dir_ / "nomanifest.pelorin").string(), {{"a.glb", glb}}));
  ASSERT_TRUE(WriteZipFile((dir_ / "missing.pelorin").string(),
                           {{"manifest.json", R"({"assets":[{"name":"A","kind":"model","path":"a.glb"}]})"}}));
  // a.glb does exist at the archive's root, so a reader that simply dropped the "../" would find
  // it and fail this case.
  ASSERT_TRUE(WriteZipFile((dir_ / "escape.pelorin").string(),
                           {{"manifest.json", R"({"assets":[{"name":"A","kind":"model","path":"../a.glb"}]})"}, {"a.glb", glb}}));
  ASSERT_TRUE(WriteZipFile((dir_ / "badjson.pelorin").string(), {{"manifest.json", "{not json"}}));
  std::string padded = R"({"assets":[{"name":"A","kind":"model","path":"a.glb"}]})";
  // Spaces after the opening brace keep the JSON valid, so size is the only reason left to refuse
  // it.
  padded.insert(1, kMaxManifestBytes, ' ');
  ASSERT_TRUE(WriteZipFile((dir_ / "bigmanifest.pelorin").string(), {{"manifest.json", padded}, {"a.glb", glb}}));
  std::string many = R"({"assets":[)";
  // The bound is inclusive, so this lists kMaxBundleAssets + 1 entries. They share one member,
  // which keeps the archive small.
  for (size_t i = 0; i <= kMaxBundleAssets; ++i) many += std::string(i ? "," : "") + R"({"name":"A)" + std::to_string(i) + R"(","kind":"model","path":"a.glb"})";
  ASSERT_TRUE(WriteZipFile((dir_ / "manyassets.pelorin").string(), {{"manifest.json", many + "]}"}, {"a.glb", glb}}));
  // Packs the given bytes as a single asset "A". Packing has to succeed even for damaged bytes,
  // because the fault is meant to show at load time.
  auto model = [&](const char* file, const std::string& bytes, const char* kind = kAssetModel) {
    return Pack(file, BundleManifest{"", {{"A", kind, "a.bin"}}}, {{"a.bin", bytes}});
  };
  const Case cases[] = {
      {"not a zip", (dir_ / "notzip.pelorin").string(), false, ""},
      {"no manifest", (dir_ / "nomanifest.pelorin").string(), false, ""},
      {"a member missing", (dir_ / "missing.pelorin").string(), false, ""},
      {"a path leaving the archive", (dir_ / "escape.pelorin").string(), false, ""},
      {"a manifest that is not JSON", (dir_ / "badjson.pelorin").string(), false, ""},
      {"a manifest over its size cap", (dir_ / "bigmanifest.pelorin").string(), false, ""},
      {"a manifest listing too many assets", (dir_ / "manyassets.pelorin").string(), false, ""},
      {"a missing file", (dir_ / "absent.pelorin").string(), false, ""},
      {"a short glb", model("short.pelorin", shortGlb), true, "A"},
      {"a glb that is no glb", model("garbage.pelorin", "glTF but not really"), true, "A"},
      {"an unknown collider", model("cone.pelorin", badIndex), true, "A"},
      {"a picture over the cap", model("huge.pelorin", HugePng(), kAssetTexture), true, "A"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the count of 1 below belongs to this case alone.
    errors_.clear();
    auto bundle = AssetBundle::LoadFromFile(c.file);
    if (!c.packed) {
      EXPECT_FALSE(bundle) << c.what;
    } else {
      ASSERT_TRUE(bundle) << c.what;
      // The loader is chosen by the word "picture" in the description. A new texture case needs
      // that word, or it would go through LoadAsset and be refused for its kind instead.
      bool loaded = std::string(c.what).find("picture") != std::string::npos ? bundle->LoadTexture(c.asset) != nullptr
                                                                             : bundle->LoadAsset(c.asset) != nullptr;
      EXPECT_FALSE(loaded) << c.what;
    }
    EXPECT_EQ(errors_.size(), 1u) << c.what;
  }
}

}  // namespace
}  // namespace pel
