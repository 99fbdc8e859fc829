/*
 * Checks the advert boards, video and GIF screens, guide figures, glowing effects and store titles
 * that react to the user being near. A scene item goes through InitAdvertise and ends up under the
 * root for its kind; moving player_ in and out of the area then wakes the first child, which
 * carries the behaviour, or puts it to sleep. Pictures come from the download cache filled in
 * SetUp and films from the content folder. Boards and figures need their model stored by
 * CacheSampleModel first, while screens, glows and titles are looked up among objects the floor
 * already has.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/GlobalDataTools.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "props/AreaController.h"
#include "props/DaoShiController.h"
#include "props/FxShaderController.h"
#include "props/GifController.h"
#include "props/StoreTitleController.h"
#include "props/VideoController.h"
#include "tests/support/ModuleTest.h"
#include "ui/UIAdvertise.h"
#include "ui/UIDaoShiTextureTips.h"

namespace pel {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

const std::string kContent = PELORIN_CONTENT_DIR;
// Where the proxy waits: far enough from the props of these tests that standing here counts as
// having left.
constexpr Vec3 kFarAway{0, 0, -200};

/// The module on the sample floor with the media behaviours known to content loading, the
/// effect and guide materials set, a user's proxy far from everything and sample pictures in
/// the download cache (addressed as "http://cdn/NAME").
class MediaPropsTest : public test::ModuleTest {
 protected:
  // The floor already has GateGlow and CoffeeTitle once the base SetUp is done, so the behaviours
  // are registered before it. Materials, proxy and cache come after it, as they use game_ and the
  // world it sets up.
  void SetUp() override {
    AreaController::Register();
    GifController::Register();
    FxShaderController::Register();
    StoreTitleController::Register();
    test::ModuleTest::SetUp();
    auto glow = std::make_shared<Material>();
    auto title = std::make_shared<Material>();
    title->SetFloat("_FadeOut", 1);
    // The order counts: glow objects take entry 0 and store titles entry 1.
    game_->fxMats = {glow, title};
    game_->daoshiMat = std::make_shared<Material>();
    player_ = GameObject::Create("Player");
    player_->SetTag(AreaController::kPlayerTag);
    player_->AddComponent<Rigidbody>();
    player_->AddComponent<SphereCollider>()->radius = 0.3f;
    player_->transform().SetPosition(kFarAway);
    const std::string cache = GlobalDataTools::Instance().SaveFilePath();
    std::filesystem::create_directories(cache);
    // The cache is keyed by the last part of an address, so the copies must keep these file names.
    for (const char* picture : {"cover_landscape.jpg", "cover_portrait.jpg", "guide_large.png", "store.png"}) {
      std::filesystem::copy_file(kContent + "/pictures/" + picture, cache + picture,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    logId_ = Debug::AddListener([this](const std::string& line, const std::string&, LogType) { log_.push_back(line); });
  }
  void TearDown() override {
    Debug::RemoveListener(logId_);
    test::ModuleTest::TearDown();
  }
  /// A model template of the sample content kept in memory under "mem://ASSET".
  std::string CacheSampleModel(const std::string& file, const std::string& asset) {
    // A file that fails to open leaves a null model, which EXPECT_TRUE reports while the test goes
    // on.
    auto bundle = AssetBundle::LoadFromFile(kContent + "/" + file);
    std::shared_ptr<GameObject> model = bundle ? bundle->LoadAsset(asset) : nullptr;
    if (bundle) bundle->Unload(false);
    EXPECT_TRUE(model) << file;
    GlobalDataTools::Instance().modleDic["mem://" + asset] = model;
    return "mem://" + asset;
  }
  // adType picks what InitAdvertise makes of the item: "pic", "video", "gif" or "audio" here.
  static SceneListItem Advert(const std::string& adType, const std::string& desc, Vec3 position = {0, 0, 0}) {
    SceneListItem item = Item("advertise", desc, position);
    item.sceneInfo.adType = adType;
    return item;
  }
  /// The user's proxy stands at `position` for `seconds`.
  void StandAt(Vec3 position, double seconds = 0.1) {
    player_->transform().SetPosition(position);
    RunFor(seconds);
  }
  /// Runs 20 ms frames, in real time, until `done` holds (at most `seconds` of wall clock).
  bool RunUntil(const std::function<bool()>& done, double seconds = 5) {
    // The limit is wall clock, as decoding takes real time. World time runs apart from it: a turn
    // is a 20 ms frame but sleeps about 5 ms.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
      Run(1, kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more, so a condition met by the last frame still counts when the time is up.
    return done();
  }
  static GameObject& Body(Transform& placed) { return *placed.GetChild(0)->gameObject(); }
  /// The colour in the middle of the main camera's view from `from` towards `target`.
  std::array<int, 3> SeenFrom(Renderer& renderer, Vec3 from, Vec3 target) {
    Camera* camera = Camera::main();
    if (!camera) {
      GameObject* holder = GameObject::Create("Main Camera");
      holder->SetTag("MainCamera");
      camera = holder->AddComponent<Camera>();
    }
    camera->transform().SetPosition(from);
    camera->transform().LookAt(target);
    auto view = renderer.RenderCamera(*camera, 32, 32);
    // A failed render gives -1 in each channel, a value no pixel can hold.
    return view ? Middle(*view) : std::array<int, 3>{-1, -1, -1};
  }
  static std::array<int, 3> Middle(const Texture& t) {
    // Row h/2, column w/2, four bytes a pixel: in a 32 x 32 view that is (16 * 32 + 16) * 4 = byte
    // 2112. An empty texture has no such byte, so callers need one with pixels.
    const uint8_t* p = t.pixels.data() + (static_cast<size_t>(t.height / 2) * static_cast<size_t>(t.width) + static_cast<size_t>(t.width / 2)) * 4;
    return {p[0], p[1], p[2]};
  }
  static bool Near(std::array<int, 3> a, std::array<int, 3> b) {
    for (int i = 0; i < 3; ++i) {
      // A channel may differ by 40 but not by 41; one channel beyond that is enough to fail.
      if (std::abs(a[i] - b[i]) > 40) return false;
    }
    return true;
  }
  // The pointer to member chooses the root, so one helper serves the roots of pictures, videos,
  // GIFs, glows and titles.
  Transform& Root(Ref<GameObject> ModleMapMgr::*which) const { return (map_->*which)->transform(); }

  GameObject* player_ = nullptr;
  std::vector<std::string> log_;
  int logId_ = 0;
};

TEST_F(MediaPropsTest, APictureBoardShowsItsPictureWithTheLongerSideAt760AndATapOpensItInThePanel) {
  const std::string board = CacheSampleModel("adverts/board.pelorin", "AdvertBoard");
  struct Case {
    const char* picture;
    Vec2 size;
  };
  float x = 0;
  // The longer side becomes 760 and the other follows the picture's shape: 2:1 gives 760 x 380,
  // 1:2 gives 380 x 760.
  for (const Case& c : {Case{"cover_landscape.jpg", {760, 380}}, Case{"cover_portrait.jpg", {380, 760}}}) {
    SCOPED_TRACE(c.picture);
    // Boards stand 40 m apart, so waking one leaves the other asleep.
    x += 40;
    SceneListItem item = Advert("pic", c.picture, {x, 2.5f, 0});
    item.sceneInfo.coverPic = std::string("http://cdn/") + c.picture;
    AddModels(item, {board});
    RunToEnd(game_->InitAdvertise(item));
    Transform& placed = *Root(&ModleMapMgr::advertiseRoot).Find(c.picture);
    auto* prop = Body(placed).GetComponent<AdvertiseController>();
    ASSERT_TRUE(prop);
    EXPECT_FALSE(Body(placed).activeSelf()) << "boards sleep until the user comes near";
    EXPECT_EQ(GlobalDataTools::Instance().advertiseList.back().targetObj.Get(), placed.gameObject());

    StandAt({x, 0, 0});
    ASSERT_TRUE(Body(placed).activeSelf());
    RawImage* surface = prop->contentRawImg.Get();
    ASSERT_TRUE(surface && surface->texture);
    EXPECT_EQ(surface->gameObject()->name(), "Picture");
    EXPECT_EQ(surface->texture, prop->defaultTex);
    EXPECT_EQ(surface->rectTransform()->sizeDelta, c.size);

    prop->OnMouseDown();
    RunFor(0.5);
    UIAdvertise& panel = *panels().m_UIAdvertisePanel;
    EXPECT_TRUE(panel.gameObject()->activeInHierarchy());
    EXPECT_EQ(panel.m_advertiseRawImage->texture, prop->defaultTex);
    panel.Hide(0, {});
    StandAt(kFarAway, 0.5);
    EXPECT_FALSE(Body(placed).activeSelf());
  }
}

TEST_F(MediaPropsTest, TheSampleBoardAndVideoScreenShowTheirPicturesFromTheFront) {
  std::string why;
  auto renderer = Renderer::Create({}, &why);
  if (!renderer) GTEST_SKIP() << why;
  SceneListItem board = Advert("pic", "Board", {0, 2.5f, 0});
  board.sceneInfo.coverPic = "http://cdn/cover_landscape.jpg";
  AddModels(board, {CacheSampleModel("adverts/board.pelorin", "AdvertBoard")});
  RunToEnd(game_->InitAdvertise(board));
  StandAt({0, 0, 0});
  auto* prop = Body(*Root(&ModleMapMgr::advertiseRoot).Find("Board")).GetComponent<AdvertiseController>();
  ASSERT_TRUE(prop && prop->defaultTex);
  const std::array<int, 3> picture = Middle(*prop->defaultTex);
  EXPECT_TRUE(Near(SeenFrom(*renderer, {0, 2.5f, 2.5f}, {0, 2.5f, 0}), picture)) << "the board's front is the model's +z";
  EXPECT_FALSE(Near(SeenFrom(*renderer, {0, 2.5f, -2.5f}, {0, 2.5f, 0}), picture)) << "its back is the board";

  SceneListItem screen = Advert("video", "VideoScreen01", {0, 3, 34});
  screen.sceneInfo.videoUrl = kContent + "/media/promo.mp4";
  RunToEnd(game_->InitAdvertise(screen));
  StandAt({0, 0, 34});
  auto* video = Body(*Root(&ModleMapMgr::videoRoot).Find("VideoScreen01")).GetComponent<VideoController>();
  ASSERT_TRUE(video && RunUntil([&] { return video->isStarted; }));
  // A screen faces the other way than a board: this camera stands 3 m away on its -z side.
  const std::array<int, 3> seen = SeenFrom(*renderer, {0, 3, 31}, {0, 3, 34});
  // No frame is run after the view is rendered, so the player's texture still holds the frame that
  // was seen.
  EXPECT_TRUE(Near(seen, Middle(*video->videoPlayer->texture()))) << "the playing frame, from the room in front";
}

TEST_F(MediaPropsTest, AVideoScreenPlaysFromTheStartWhileTheUserIsNearAndShowsItsCoverOtherwise) {
  // The item's name has blanks round it, yet the screen must be found and listed under the trimmed
  // name.
  SceneListItem item = Advert("video", " VideoScreen01 ", {0, 3, 34});
  item.sceneInfo.coverPic = "http://cdn/cover_landscape.jpg";
  item.sceneInfo.videoUrl = kContent + "/media/promo.mp4";
  RunToEnd(game_->InitAdvertise(item));
  Transform& screen = *Root(&ModleMapMgr::videoRoot).Find("VideoScreen01");
  EXPECT_TRUE(screen.gameObject()->activeSelf());
  EXPECT_EQ(screen.localPosition(), Vec3(0, 3, 34));
  EXPECT_TRUE(screen.gameObject()->GetComponent<AreaController>());
  EXPECT_EQ(GlobalDataTools::Instance().advertiseList.back().ImageName, "VideoScreen01");
  auto* video = Body(screen).GetComponent<VideoController>();
  ASSERT_TRUE(video && video->raw && video->videoPlayer);
  RawImage& surface = *video->raw;
  VideoPlayer& player = *video->videoPlayer;
  ASSERT_TRUE(video->defaultTex_);
  EXPECT_EQ(surface.texture, video->defaultTex_) << "the cover shows before the user comes near";

  // RunUntil moves the frames on here, because the decoder works in real time and a fixed count of
  // frames could be too few.
  player_->transform().SetPosition({0, 0, 34});
  ASSERT_TRUE(RunUntil([&] { return video->isStarted; }));
  EXPECT_TRUE(player.isLooping);
  // The video takes the cover's place only from this frame on, so isStarted implies it has been
  // reached.
  EXPECT_GE(player.frame(), VideoController::kFirstShownFrame);
  EXPECT_EQ(surface.texture, player.texture());
  // Played well past frame 10 first, so that going on from here could not be taken for a new start
  // below.
  ASSERT_TRUE(RunUntil([&] { return player.frame() >= 20; }));

  StandAt(kFarAway);
  EXPECT_FALSE(Body(screen).activeSelf());
  EXPECT_FALSE(player.isPlaying());
  EXPECT_FALSE(video->isStarted);
  EXPECT_EQ(surface.texture, video->defaultTex_);
  EXPECT_TRUE(player.texture()->pixels.empty()) << "the frame buffer is released on leaving";

  player_->transform().SetPosition({0, 0, 34});
  ASSERT_TRUE(RunUntil([&] { return video->isStarted; }));
  EXPECT_LT(player.frame(), 10) << "coming back plays from the start";
  EXPECT_THAT(log_, Contains("________视频准备完成"));
}

TEST_F(MediaPropsTest, AGifScreenShowsOnceItsGifHasLoadedAndPlaysOnlyWhileTheUserIsNear) {
  SceneListItem item = Advert("gif", "GifScreen01", {14, 3, 12});
  item.sceneInfo.videoUrl = kContent + "/media/banner.gif";
  RunToEnd(game_->InitAdvertise(item));
  Transform& screen = *Root(&ModleMapMgr::gifRoot).Find("GifScreen01");
  auto* gif = Body(screen).GetComponent<GifController>();
  ASSERT_TRUE(gif && gif->player);
  auto* renderer = Body(screen).GetComponent<MeshRenderer>();
  EXPECT_FALSE(renderer->enabled()) << "hidden until the GIF is ready";
  EXPECT_EQ(gif->player->fileName, item.sceneInfo.videoUrl);

  StandAt({14, 0, 12});
  EXPECT_TRUE(renderer->enabled());
  EXPECT_EQ(gif->player->state(), GifPlayer::State::Playing);
  EXPECT_THAT(log_, Contains("GIF size: width: 160px, height: 90 px"));
  StandAt(kFarAway);
  // Leaving pauses a GIF, while a video is stopped and begins again.
  EXPECT_EQ(gif->player->state(), GifPlayer::State::Paused);
  EXPECT_FALSE(Body(screen).activeSelf());
}

TEST_F(MediaPropsTest, AGifThatFailsToLoadIsLoggedAndItsScreenStaysHidden) {
  SceneListItem item = Advert("gif", "GifScreen01", {14, 3, 12});
  // The file exists but is no GIF, so it is the decoding that fails.
  item.sceneInfo.videoUrl = kContent + "/media/promo.mp4";
  RunToEnd(game_->InitAdvertise(item));
  Transform& screen = *Root(&ModleMapMgr::gifRoot).Find("GifScreen01");
  // The user stands right there, so the screen is hidden by its failed load and not by distance.
  StandAt({14, 0, 12});
  EXPECT_THAT(log_, Contains("Error Loading GIF"));
  EXPECT_FALSE(Body(screen).GetComponent<MeshRenderer>()->enabled());
}

TEST_F(MediaPropsTest, AScreenItemWhoseNamedScreenIsMissingPlacesNothing) {
  for (const char* kind : {"video", "gif"}) {
    SCOPED_TRACE(kind);
    RunToEnd(game_->InitAdvertise(Advert(kind, "NoSuchScreen")));
    EXPECT_THAT(log_.back(), HasSubstr("NoSuchScreen"));
  }
  EXPECT_TRUE(GlobalDataTools::Instance().advertiseList.empty());
  // The screens the floor does have stay off: a wrong name does not fall back to the first one.
  EXPECT_FALSE(Root(&ModleMapMgr::videoRoot).GetChild(0)->gameObject()->activeSelf());
  EXPECT_FALSE(Root(&ModleMapMgr::gifRoot).GetChild(0)->gameObject()->activeSelf());
}

TEST_F(MediaPropsTest, AnAudioItemPlacesOnlyItsFirstModelAsAGuideFigureWhoseTapShowsTheLargerPicture) {
  const std::string guide = CacheSampleModel("adverts/guide.pelorin", "GuideFigure");
  const std::string board = CacheSampleModel("adverts/board.pelorin", "AdvertBoard");
  SceneListItem item = Advert("audio", "导览员", {-4, 0, -3});
  item.sceneInfo.coverPic = "http://cdn/store.png";
  item.sceneInfo.jumpUrl = "http://cdn/guide_large.png";
  AddModels(item, {guide, board});
  // Three models in two calls, of which the guide comes first; the single child below shows that
  // the others are ignored.
  AddModels(item, {board});
  RunToEnd(game_->InitAdvertise(item));
  Transform& root = Root(&ModleMapMgr::advertiseRoot);
  ASSERT_EQ(root.childCount(), 1);
  Transform& placed = *root.GetChild(0);
  EXPECT_EQ(placed.gameObject()->name(), "导览员");
  EXPECT_TRUE(GlobalDataTools::Instance().advertiseList.empty());
  auto* figure = Body(placed).GetComponent<DaoShiController>();
  ASSERT_TRUE(figure);
  Material* sign = placed.Find("Figure/Sign")->gameObject()->GetComponent<MeshRenderer>()->material();
  ASSERT_TRUE(sign);
  EXPECT_NE(sign, game_->daoshiMat.get()) << "each figure has its own copy of the guide material";

  StandAt({-4, 0, -3});
  ASSERT_TRUE(figure->defaultTex);
  // 320 is the width of store.png, the cover picture; the tap below shows the one from jumpUrl,
  // 900 high.
  EXPECT_EQ(figure->defaultTex->width, 320);
  EXPECT_EQ(sign->mainTexture(), figure->defaultTex);
  EXPECT_EQ(sign->GetTexture("_EmissionMap"), figure->defaultTex);
  EXPECT_TRUE(placed.Find("Figure/Sign")->gameObject()->activeSelf());

  figure->OnMouseDown();
  // `this->` is needed: the new variable hides the method tips() already within its own
  // initialiser.
  UIDaoShiTextureTips& tips = *this->tips().m_UIDaoShiTextureTips;
  EXPECT_TRUE(tips.gameObject()->activeInHierarchy());
  ASSERT_TRUE(tips.defaultTex);
  EXPECT_EQ(tips.defaultTex->height, 900);
}

TEST_F(MediaPropsTest, EffectObjectsAndStoreTitlesLightUpNearTheUserAndATitleFadesAFifthOfASecondAfterLeaving) {
  Transform& glowRoot = *Root(&ModleMapMgr::fxShaderRoot).Find("GateGlow");
  StandAt(glowRoot.position());
  auto* glow = Body(glowRoot).GetComponent<FxShaderController>();
  ASSERT_TRUE(glow);
  EXPECT_TRUE(Body(glowRoot).activeSelf());
  EXPECT_EQ(Body(glowRoot).GetComponent<MeshRenderer>()->material(), game_->fxMats[0].get());
  StandAt(kFarAway);
  EXPECT_FALSE(Body(glowRoot).activeSelf());

  Transform& titleRoot = *Root(&ModleMapMgr::storeTitleRoot).Find("CoffeeTitle");
  GameObject& board = Body(titleRoot);
  auto* title = board.GetComponent<StoreTitleController>();
  ASSERT_TRUE(title && title->texture);
  // The fade runs from 1 to 0 at this speed, so 1 / 5 = 0.2 s is the time measured at the end.
  EXPECT_EQ(title->speed, 5);
  // Half a second from a spot 4.5 m under the board is enough for fadeOut to reach 1, the start of
  // the fade measured later.
  StandAt(titleRoot.position() - Vec3(0, 4.5f, 0), 0.5);
  ASSERT_TRUE(board.activeSelf());
  Material* lit = board.GetComponent<MeshRenderer>()->material();
  EXPECT_NE(lit, game_->fxMats[1].get()) << "each board has its own copy of the effect material";
  EXPECT_EQ(lit->mainTexture(), title->texture);
  EXPECT_EQ(lit->color(), title->color);
  EXPECT_FLOAT_EQ(title->fadeOut, 1);

  player_->transform().SetPosition(kFarAway);
  const double left = Now();
  while (board.activeSelf() && Now() < left + 1) Run(1, kFrame);
  // Two and a half frames of 20 ms allow 0.15 to 0.25 s, since leaving and switching off are
  // noticed on whole frames.
  EXPECT_NEAR(Now() - left, 0.2, 2.5 * kFrame);
}

}  // namespace
}  // namespace pel
