/*
 * Draws small scenes without a window and reads pixels back to check projection, culling,
 * blending, emission, cut-outs, the redrawing of edited data and the reuse of read pictures. Most
 * tests place an object, ask the camera where a world point lands on the screen, and compare the
 * colour there, exactly or by hue. Screen points count rows from the bottom and texture data from
 * the top; At() turns one into the other. The four-coloured test picture makes a flipped or
 * mirrored result visible.
 */
#include <gtest/gtest.h>

#include "apps/bundle/GlbBuilder.h"
#include "engine/assets/GltfModel.h"
#include "engine/assets/ImageConversion.h"
#include "engine/render/CameraIntrinsics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/render/RenderTest.h"

namespace pel {
namespace {

class RendererTest : public test::RenderTest {
 protected:
  /// An 8 x 8 picture with quadrants red (top left), green (top right), blue (bottom left) and
  /// white (bottom right).
  static std::shared_ptr<Texture> Quarters() {
    // The loop writes the three colour bytes and leaves alpha at the 255 set here.
    auto picture = Texture::Solid(8, 8, 0xffffffff);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        uint8_t* p = picture->pixels.data() + (y * 8 + x) * 4;
        uint32_t rgb = y < 4 ? (x < 4 ? 0xff0000 : 0x00ff00) : (x < 4 ? 0x0000ff : 0xffffff);
        p[0] = static_cast<uint8_t>(rgb >> 16), p[1] = static_cast<uint8_t>(rgb >> 8), p[2] = static_cast<uint8_t>(rgb);
      }
    }
    return picture;
  }
  /// A 2 x 2 m picture of Quarters() at the origin facing +z, authored in glTF.
  static GameObject* MakePicture(bool doubleSided, bool blend, float alpha = 1) {
    // The picture goes the whole way through the asset code: encoded as PNG, packed into a GLB,
    // loaded as a template and instantiated. The tests that use it therefore cover the loader as
    // well.
    auto picture = Quarters();
    content::GlbBuilder b;
    int node = b.AddNode("Sign");
    int material = b.AddMaterial("SignFace", {1, 1, 1, alpha}, EncodeToPNG(*picture));
    if (doubleSided) b.SetDoubleSided(material);
    if (blend) b.SetAlphaBlend(material);
    b.AddPicture(node, 2, 2, material);
    std::string error;
    auto model = LoadModelTemplate(b.Write(), "Sign", {}, &error);
    EXPECT_TRUE(model) << error;
    // A failed load is reported above and then returns null, so callers assert on the result
    // before they render.
    return model ? GameObject::Instantiate(*model) : nullptr;
  }
};

TEST_F(RendererTest, CubeLandsWhereTheProjectionSays) {
  // Off the axis in both x and y, so a mirrored or flipped projection would miss the cube.
  const Vec3 centre{0.6f, 0.3f, 4};
  MakeCube("Red", centre, 0.5f, {1, 0, 0, 1});
  Camera* camera = MakeCamera();

  auto view = renderer_->RenderCamera(*camera, kWidth, kHeight);
  ASSERT_TRUE(view);
  ASSERT_EQ(view->width, kWidth);
  ASSERT_EQ(view->height, kHeight);
  EXPECT_EQ(At(*view, camera->WorldToScreenPoint(centre)), (test::Rgba{255, 0, 0, 255}));
  // Half a metre from the centre is twice the cube's half size, so these points lie beside it and
  // show the clear colour.
  EXPECT_EQ(At(*view, camera->WorldToScreenPoint(centre + Vec3(0.5f, 0, 0))), (test::Rgba{0, 0, 0, 255}));
  EXPECT_EQ(At(*view, camera->WorldToScreenPoint(centre + Vec3(0, -0.5f, 0))), (test::Rgba{0, 0, 0, 255}));

  // Through intrinsics: the centre lands on pixel (cx + fx x / z, cy - fy y / z) from the top left.
  CameraIntrinsics k;
  // fx and fy differ and the principal point is not the middle (80, 60), so mixing up the axes or
  // assuming a centred view would move the cube.
  k.width = kWidth, k.height = kHeight, k.fx = 150, k.fy = 140, k.cx = 70, k.cy = 65;
  auto fromIntrinsics = renderer_->RenderView({}, k);
  ASSERT_TRUE(fromIntrinsics);
  // Column 70 + 150 * 0.6 / 4 = 92.5 is cut to 92, and row 65 - 140 * 0.3 / 4 = 54.5 to 54. At()
  // wants rows from the bottom, hence 119 - 54 = 65.
  int px = static_cast<int>(k.cx + k.fx * centre.x / centre.z), pyFromTop = static_cast<int>(k.cy - k.fy * centre.y / centre.z);
  EXPECT_EQ(At(*fromIntrinsics, px, kHeight - 1 - pyFromTop), (test::Rgba{255, 0, 0, 255}));
  // Half the cube's width at its near face is 150 * 0.25 / 3.75 = 10 pixels, and 3 more clear the
  // edge. Because the cube is off the axis, that face reaches column 104 on the right; the sample
  // is at 105.
  int edge = static_cast<int>(k.fx * 0.25f / (centre.z - 0.25f)) + 3;
  EXPECT_EQ(At(*fromIntrinsics, px + edge, kHeight - 1 - pyFromTop), (test::Rgba{0, 0, 0, 255}));
  EXPECT_EQ(At(*fromIntrinsics, px - edge, kHeight - 1 - pyFromTop), (test::Rgba{0, 0, 0, 255}));
}

TEST_F(RendererTest, PictureKeepsItsCornersAndBackFacesFollowTheModel) {
  ASSERT_TRUE(MakePicture(false, false));
  Camera* front = MakeCamera({0, 0, 3}, {0, 180, 0});
  auto view = renderer_->RenderCamera(*front, kWidth, kHeight);
  ASSERT_TRUE(view);
  struct Corner {
    const char* name;
    Vec2 screen;
    const char* hue;
  };
  // The picture spans the middle of the view; sample the middle of each quarter of it.
  Vec3 middle = front->WorldToScreenPoint({0, 0, 0});
  // Half a metre is a quarter of the picture's width, so one step of this length from the middle
  // lands in the centre of a quadrant.
  float quarter = middle.x - front->WorldToScreenPoint({0.5f, 0, 0}).x;
  ASSERT_GT(quarter, 10) << "the camera looks along -z, so the world's +x is on the left";
  for (const Corner& c : {Corner{"top left", {-1, 1}, "r--"}, Corner{"top right", {1, 1}, "-g-"}, Corner{"bottom left", {-1, -1}, "--b"},
                          Corner{"bottom right", {1, -1}, "rgb"}}) {
    Vec3 at = middle + Vec3(c.screen * quarter, 0);
    EXPECT_EQ(Hue(At(*view, at)), c.hue) << c.name;
  }

  // From behind, a one-sided picture is not drawn.
  front->transform().SetPositionAndRotation({0, 0, -3}, Quat(1, 0, 0, 0));
  // The camera now looks along +z at the back of the picture, and the clear colour shows in its
  // place.
  auto behind = renderer_->RenderCamera(*front, kWidth, kHeight);
  EXPECT_EQ(At(*behind, kWidth / 2, kHeight / 2), (test::Rgba{0, 0, 0, 255}));
}

TEST_F(RendererTest, ARawImageNoCanvasHoldsStandsInTheSceneReadingRightFromItsFront) {
  // 200 layout units at 1/100 m: a picture 2 m wide at the origin.
  GameObject* surface = GameObject::Create("Surface");
  surface->transform().SetLocalScale(Vec3(0.01f));
  surface->AddComponent<RectTransform>()->sizeDelta = {200, 200};
  surface->AddComponent<RawImage>()->texture = Quarters();
  // A raw image under a canvas belongs to the screen's UI, not to the scene.
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* overlay = GameObject::Create("Overlay", &canvas->transform());
  // Between the camera and the surface, large and opaque black: if the scene drew it, the four
  // colours below would be hidden.
  overlay->transform().SetPosition({0, 0, -1});
  overlay->AddComponent<RectTransform>()->sizeDelta = {1000, 1000};
  overlay->AddComponent<RawImage>()->texture = Texture::Solid(2, 2, 0x000000ff);

  Camera* camera = MakeCamera({0, 0, -3});
  auto view = renderer_->RenderCamera(*camera, kWidth, kHeight);
  ASSERT_TRUE(view);
  Vec3 middle = camera->WorldToScreenPoint({0, 0, 0});
  // This camera looks along +z, so the world's +x is on the right and the subtraction runs the
  // other way round than for a camera looking along -z.
  float quarter = camera->WorldToScreenPoint({0.5f, 0, 0}).x - middle.x;
  ASSERT_GT(quarter, 10);
  for (auto [corner, hue] : {std::pair{Vec2(-1, 1), "r--"}, std::pair{Vec2(1, 1), "-g-"}, std::pair{Vec2(-1, -1), "--b"},
                             std::pair{Vec2(1, -1), "rgb"}}) {
    EXPECT_EQ(Hue(At(*view, middle + Vec3(corner * quarter, 0))), hue) << corner.x << ", " << corner.y;
  }

  MakeCube("Nearer", {0.5f, 0.5f, -1}, 0.3f, {1, 1, 0, 1});
  auto hidden = renderer_->RenderCamera(*camera, kWidth, kHeight);
  // The yellow cube stands before the green quadrant, so the red channel is what tells the two
  // apart.
  EXPECT_EQ(Hue(At(*hidden, camera->WorldToScreenPoint({0.5f, 0.5f, -1}))), "rg-") << "what is nearer hides it";
}

TEST_F(RendererTest, DoubleSidedAndBlendedMaterialsAsTheModelSays) {
  ASSERT_TRUE(MakePicture(true, true, 0.5f));
  Camera* behind = MakeCamera({0, 0, -3});
  auto view = renderer_->RenderCamera(*behind, kWidth, kHeight);
  ASSERT_TRUE(view);
  // Blue at half alpha over the black clear colour: half as bright as the same picture opaque.
  test::Rgba blended = At(*view, behind->WorldToScreenPoint({0.5f, -0.5f, 0}));
  EXPECT_EQ(Hue(blended), "--b") << "drawn from behind";
  // Mode 0 draws the same materials as opaque, so their alpha of 0.5 no longer dims the colour.
  for (MeshRenderer* r : GameObject::FindObjectsOfType<MeshRenderer>()) r->material()->SetFloat("_Mode", 0);
  test::Rgba opaque = At(*renderer_->RenderCamera(*behind, kWidth, kHeight), behind->WorldToScreenPoint({0.5f, -0.5f, 0}));
  // Doubling the blended value doubles its rounding error too, hence the tolerance.
  EXPECT_NEAR(blended[2] * 2, opaque[2], 6);
}

TEST_F(RendererTest, EmissionGlowsAndCutOutsLeaveHoles) {
  Camera* camera = MakeCamera();
  GameObject* glow = MakeCube("Glow", {-0.6f, 0, 3}, 0.5f, {0, 0, 0, 1});
  // MakeCube gives each cube a material of its own, so editing it through this reference leaves
  // the other cube alone.
  Material& lamp = *glow->GetComponent<MeshRenderer>()->material();
  lamp.shader = "Standard";
  lamp.SetColor("_EmissionColor", {0, 0.8f, 0, 1});
  // A cube whose picture is opaque on its left half only, cut out below half alpha.
  GameObject* stencil = MakeCube("Stencil", {0.6f, 0, 3}, 0.5f, {1, 1, 1, 1});
  // White with alpha 0 throughout; the loop then makes columns 0 to 3 opaque.
  auto halves = Texture::Solid(8, 8, 0xffffff00u);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 4; ++x) halves->pixels[static_cast<size_t>((y * 8 + x) * 4 + 3)] = 255;
  }
  Material& cut = *stencil->GetComponent<MeshRenderer>()->material();
  cut.SetMainTexture(halves);
  cut.SetFloat("_Mode", 1);

  auto view = renderer_->RenderCamera(*camera, kWidth, kHeight);
  ASSERT_TRUE(view);
  test::Rgba lit = At(*view, camera->WorldToScreenPoint({-0.6f, 0, 3}));
  EXPECT_EQ(Hue(lit), "-g-") << "a black surface shows its emission";
  // 0.8 * 255 = 204. The base colour is black and reflects no light, so the whole value comes from
  // the emission.
  EXPECT_NEAR(lit[1], 204, 3) << "emission is not dimmed by the light";
  // The near face spans x = 0.35 to 0.85 at z = 2.75, so 0.5 and 0.7 fall on either side of its
  // middle at 0.6.
  EXPECT_EQ(Hue(At(*view, camera->WorldToScreenPoint({0.5f, 0, 2.75f}))), "rgb") << "the opaque half";
  EXPECT_EQ(Hue(At(*view, camera->WorldToScreenPoint({0.7f, 0, 2.75f}))), "---") << "the cut-out half shows what is behind";
}

TEST_F(RendererTest, EditedPicturesAndMeshesAreDrawnAnew) {
  Camera* camera = MakeCamera();
  GameObject* cube = MakeCube("Screen", {0, 0, 3}, 1, {1, 1, 1, 1});
  auto picture = Texture::Solid(4, 4, 0xff0000ffu);
  cube->GetComponent<MeshRenderer>()->material()->SetMainTexture(picture);
  auto centre = [&] { return Hue(At(*renderer_->RenderCamera(*camera, kWidth, kHeight), kWidth / 2, kHeight / 2)); };
  EXPECT_EQ(centre(), "r--");

  // A player writing its next frame into the same buffer, as GIF players do.
  for (size_t i = 0; i < picture->pixels.size(); i += 4) picture->pixels[i] = 0, picture->pixels[i + 1] = 255;
  // The texture is still the same object, so this mark is what tells the renderer that the pixels
  // have changed.
  picture->MarkChanged();
  EXPECT_EQ(centre(), "-g-");

  // A mesh moved off the view's centre by editing its vertices.
  auto mesh = std::make_shared<Mesh>(*cube->GetComponent<MeshFilter>()->mesh);
  // The cube gets its own copy because MakeCube shares one mesh among all its cubes; editing that
  // one would move the cubes of later tests too.
  cube->GetComponent<MeshFilter>()->mesh = mesh;
  // Drawing the copy once before the edit makes sure the next check sees a changed mesh, not one
  // drawn for the first time.
  EXPECT_EQ(centre(), "-g-");
  for (Vec3& v : mesh->vertices) v.x += 2;
  // The bounds are worked out from the vertices, so this comes after the loop. The cube now spans
  // x = 1.5 to 2.5, clear of the view's centre.
  mesh->RecalculateBounds();
  EXPECT_EQ(centre(), "---");
}

TEST_F(RendererTest, AReadPictureStaysAsItWasWhileHeldAndFreedOnesAreReused) {
  CameraIntrinsics k;
  k.width = kWidth, k.height = kHeight;
  // The scene is empty, so the whole picture has the clear colour and one pixel is enough to tell
  // the reads apart.
  auto read = [&](Vec4 colour) {
    ViewOptions options;
    options.clearColor = colour;
    return renderer_->RenderView({}, k, options);
  };
  auto first = read({1, 0, 0, 1});
  auto second = read({0, 1, 0, 1});
  auto third = read({0, 0, 1, 1});
  ASSERT_TRUE(first && second && third);
  // Both earlier pictures are held: each read has a picture of its own, its rows from the top.
  EXPECT_EQ(first->pixels[0], 255);
  EXPECT_EQ(second->pixels[1], 255);
  EXPECT_EQ(third->pixels[2], 255);
  EXPECT_EQ(first->pixels[1], 0);
  Texture* reused = third.get();
  // The revision is noted while the picture is still held, since the next read may change it. The
  // raw pointer serves to compare addresses and keeps nothing alive.
  const uint32_t revision = reused->revision;
  // The first two pictures are still held, which leaves this one as the one of the three that can
  // be filled again.
  third.reset();
  auto fourth = read({1, 1, 1, 1});
  EXPECT_EQ(fourth.get(), reused) << "a picture let go of is read into again";
  EXPECT_NE(fourth->revision, revision) << "and marked changed for the GPU";
  // The fourth read is white and would have set these channels to 255 had it gone into a picture
  // still held.
  EXPECT_EQ(first->pixels[1], 0);
  EXPECT_EQ(second->pixels[0], 0);
}

TEST_F(RendererTest, APictureLargerThanTheGpuHoldsIsRefusedAndTheNextOneDrawn) {
  MakeCube("Red", {0, 0, 3}, 1, {1, 0, 0, 1});
  Camera* camera = MakeCamera();
  // 1 << 20 is 1,048,576 columns, far more than a GPU texture can have.
  CameraIntrinsics huge = IntrinsicsFromFieldOfView(60, 1 << 20, 720);
  EXPECT_EQ(renderer_->RenderView({}, huge), nullptr);
  EXPECT_TRUE(renderer_->RenderGrayFrame({}, huge).empty());
  // The screen takes its size from the input, so the same refusal is provoked there by an
  // impossible screen width.
  world().input().SetScreenSize(1 << 20, 10);
  renderer_->DrawScreen();
  EXPECT_EQ(renderer_->ReadScreen(), nullptr) << "nothing drawn";
  // The same renderer goes on with a normal size: a refused picture must leave nothing behind that
  // spoils the next screen or camera view.
  world().input().SetScreenSize(kWidth, kHeight);
  renderer_->DrawScreen();
  ASSERT_TRUE(renderer_->ReadScreen());
  EXPECT_EQ(At(*renderer_->RenderCamera(*camera, kWidth, kHeight), kWidth / 2, kHeight / 2), (test::Rgba{255, 0, 0, 255}));
}

}  // namespace
}  // namespace pel
