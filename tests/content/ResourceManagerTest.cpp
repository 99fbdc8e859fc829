/*
 * Checks how content is downloaded, cached on disk, shared from memory and fetched again after
 * failures, using a backend process that serves the real content folder. Each test gets its own
 * data folder, and StopWorld and StartWorld can end and reopen a world on it, so a test can play
 * several runs of the app. Work moves forward as frames are ticked, and the tests read results
 * from callbacks, routine handles, the files in the cache folder and counted log lines. Small
 * local servers and a file size limit stand in for refusals, outages and a full disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <httplib.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "apps/bundle/BundleFiles.h"

#include "backend/NetWorkManager.h"
#include "content/CacheNames.h"
#include "content/LoadAssetData.h"
#include "content/ResourceManager.h"
#include "core/GlobalDataTools.h"
#include "engine/core/Debug.h"
#include "engine/net/Http.h"
#include "tests/support/BackendProcess.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

class ResourceManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    suiteDir_ = test::MakeTempDir("pelorin-content-peer");
    // The backend serves the same folder that Served reads from, so a cached file can be compared
    // byte for byte with its source.
    backend_ = new test::BackendProcess(suiteDir_, PELORIN_CONTENT_DIR);
  }
  static void TearDownTestSuite() {
    delete backend_;
    std::filesystem::remove_all(suiteDir_);
  }
  void SetUp() override {
    ASSERT_FALSE(backend_->base().empty()) << "the backend did not start";
    dir_ = test::MakeTempDir("pelorin-cache");
    StartWorld();
  }
  // Opens a world on the current dir_, so files left in the cache folder are there for the new
  // run. manager_ is fetched anew because the previous pointer belongs to the run that ended.
  void StartWorld() {
    world_ = std::make_unique<World>(test::TempSettings(dir_, RuntimePlatform::LinuxPlayer));
    listener_ = Debug::AddListener([this](const std::string& m, const std::string&, LogType) { log_.push_back(m); });
    manager_ = ResourceManager::Instance();
  }
  // The world ends while the listener is still attached, so lines logged on shutdown are kept.
  // Ending it also empties the cache folder of everything but .meta files; a test that needs a
  // file in the next run has to move it away first.
  void StopWorld() {
    world_.reset();
    Debug::RemoveListener(listener_);
  }
  void TearDown() override {
    StopWorld();
    std::filesystem::remove_all(dir_);
  }
  // Stops when done answers true or the frames run out, without reporting which. A condition that
  // is always false therefore runs exactly maxFrames frames.
  void RunUntil(const std::function<bool()>& done, int maxFrames = 500) {
    for (int i = 0; i < maxFrames && !done(); ++i) {
      world_->Tick(0.01);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(log_.begin(), log_.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  std::string Url(const std::string& path) const { return backend_->base() + "/content/" + path; }
  // Only the description is filled in, as that is the field from which a loaded prop takes its
  // name.
  static SceneListItem Item(const std::string& sceneDesc) {
    SceneListItem item;
    item.sceneInfo.sceneDesc = sceneDesc;
    return item;
  }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Served(const std::string& path) { return Read(std::filesystem::path(PELORIN_CONTENT_DIR) / path); }
  // Directory order is unspecified, so callers look only at how many names there are.
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(manager_->saveFilePath)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  static inline std::filesystem::path suiteDir_;
  static inline test::BackendProcess* backend_ = nullptr;
  std::filesystem::path dir_;
  std::unique_ptr<World> world_;
  ResourceManager* manager_ = nullptr;
  std::vector<std::string> log_;
  int listener_ = 0;
};

TEST(CacheNamesTest, PictureNamesNeverLeaveTheCacheFolder) {
  struct Case {
    const char* url;
    std::optional<std::string> name;
  };
  // The query and fragment are cut off before the last path segment is taken, so
  // "img?path=a/b.png" gives "img" and not "b.png". An empty segment, "." and "..", a backslash or
  // a control character give no name, since such a name could not be a plain file inside the cache
  // folder.
  const Case cases[] = {
      {"http://h/p/cover.jpg", "cover.jpg"},
      {"http://h/p/cover.jpg?v=2#top", "cover.jpg"},
      {"http://h/img?path=a/b.png", "img"},
      {"http://h/p/", std::nullopt},
      {"http://h/p/..", std::nullopt},
      {"http://h/p/.", std::nullopt},
      {"http://h/p/a\\..\\b.png", std::nullopt},
      {"http://h/p/a\nb.png", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureCacheName(c.url), c.name) << c.url;
  EXPECT_EQ(ModelCacheName("http://h/a.pelorin"), ModelCacheName("http://h/a.pelorin"));
  EXPECT_NE(ModelCacheName("http://h/a.pelorin"), ModelCacheName("http://h/b.pelorin"));
  // The 32-bit basis 2166136261 minus 4294967296 gives this number, so a model's cache name may
  // begin with a minus sign.
  EXPECT_EQ(ModelCacheName(""), "-2128831035") << "FNV-1a's offset basis, read as signed";
}

TEST_F(ResourceManagerTest, PicturesAreDownloadedOnceThenReadFromTheCache) {
  EXPECT_EQ(manager_->saveFilePath, (dir_ / "data").string() + "/Cache/");
  std::shared_ptr<Texture> first;
  bool called = false;
  manager_->LoadImage(Url("pictures/cover_landscape.jpg"), [&](std::shared_ptr<Texture> t) {
    called = true;
    first = t;
  });
  RunUntil([&] { return called; });
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width, 1000);
  EXPECT_EQ(first->height, 500);
  EXPECT_TRUE(std::filesystem::is_regular_file(manager_->saveFilePath + "cover_landscape.jpg"));

  // A run that ended without quitting leaves its pictures behind.
  std::filesystem::copy_file(dir_ / "data" / "Cache" / "cover_landscape.jpg", dir_ / "kept.jpg");
  StopWorld();
  std::filesystem::rename(dir_ / "kept.jpg", dir_ / "data" / "Cache" / "kept.jpg");
  StartWorld();
  std::shared_ptr<Texture> again;
  // Nothing listens at this address, and only the last segment, kept.jpg, decides the cache name.
  // No frame is ticked before the check, so the callback has to come from within LoadImage itself.
  manager_->LoadImage("http://127.0.0.1:1/nowhere/kept.jpg", [&](std::shared_ptr<Texture> t) { again = t; });
  ASSERT_TRUE(again) << "a cached picture is used without a download";
  EXPECT_EQ(again->width, 1000);
  // One line and not two, because the first load came over the network.
  EXPECT_EQ(Count("________ 本地加载成功 url : "), 1);
}

TEST_F(ResourceManagerTest, PicturesThatCannotBeHadCallBackWithNothingOrNotAtAll) {
  int nothing = 0;
  // Counts only callbacks that bring no texture; a callback with one would leave the number
  // unchanged.
  auto none = [&](std::shared_ptr<Texture> t) { nothing += t ? 0 : 1; };
  manager_->LoadImage("", none);
  manager_->LoadImage(Url("pictures/"), none);
  manager_->LoadImage(Url("pictures/.."), none);
  EXPECT_EQ(nothing, 3) << "blank and directory-like URLs answer at once";
  // This download succeeds, but the bundle's bytes cannot be decoded as a picture. The callback
  // still comes, with nothing in it, unlike in the refused connection below.
  manager_->LoadImage(Url("maps/SHA_F2.pelorin"), none);
  RunUntil([&] { return nothing == 4; });
  EXPECT_EQ(nothing, 4) << "bytes that are no picture give nothing";
  bool called = false;
  manager_->LoadImage(test::RefusedBase() + "/gone.png", [&](std::shared_ptr<Texture>) { called = true; });
  for (int i = 0; i < 30; ++i) world_->Tick(0.02);
  EXPECT_FALSE(called) << "a network failure does not call back";
  EXPECT_FALSE(std::filesystem::exists(manager_->saveFilePath + "gone.png"));
}

TEST_F(ResourceManagerTest, APropModelIsLoadedOnceAndSharedFromMemory) {
  std::vector<std::shared_ptr<GameObject>> templates;
  auto keep = [&](std::shared_ptr<GameObject> t, const SceneListItem&) { templates.push_back(t); };
  const std::string url = Url("props/diamond.pelorin");
  // The spaces around the name are there on purpose: the template is expected to carry the trimmed
  // text.
  manager_->StartRoutine(manager_->LoadPropModle(url, Item("  钻石 "), keep));
  RunUntil([&] { return !templates.empty(); });
  ASSERT_EQ(templates.size(), 1u);
  EXPECT_EQ(templates[0]->name(), "钻石") << "the asset takes the item's name";
  EXPECT_FALSE(templates[0]->inScene()) << "a template, not an instance";
  EXPECT_TRUE(std::filesystem::is_regular_file(manager_->ModelCachePath(url)));

  // With the cache file gone and no frame ticked before the check, memory is the only source that
  // can answer. The callback has to run inside StartRoutine.
  std::filesystem::remove(manager_->ModelCachePath(url));
  manager_->StartRoutine(manager_->LoadPropModle(url, Item("钻石"), keep));
  ASSERT_EQ(templates.size(), 2u) << "answered from memory at once, without the cache file";
  EXPECT_EQ(templates[1], templates[0]);
  EXPECT_EQ(Count("本地Dic缓存道具加载成功:"), 1);

  // Blank covers more than ASCII spaces: U+3000 is the ideographic space and U+00A0 the no-break
  // space, here followed by a tab.
  for (const char* blank : {"   ", "\u3000", "\u00a0\t"}) {
    manager_->StartRoutine(manager_->LoadPropModle(blank, Item("x"), keep));
    EXPECT_EQ(HttpClient::Of(*world_).inFlight(), 0u) << "a blank model URL is not requested";
  }
  // The condition never holds, so this simply runs twenty frames in which a wrong callback could
  // still arrive.
  RunUntil([] { return false; }, 20);
  EXPECT_EQ(templates.size(), 2u);
}

TEST_F(ResourceManagerTest, TheFloorModelBecomesTheMapContentRoot) {
  int done = 0;
  // Both loads add to the same counter, so a final value of 1 shows that the blank one never
  // reported completion.
  manager_->StartRoutine(manager_->LoadNetWorkGround(" \u3000", [&] { ++done; }));
  EXPECT_EQ(HttpClient::Of(*world_).inFlight(), 0u) << "a blank floor URL is not requested";
  manager_->StartRoutine(manager_->LoadNetWorkGround(Url("maps/SHA_F2.pelorin"), [&] { ++done; }));
  RunUntil([&] { return done > 0; });
  EXPECT_EQ(done, 1) << "a blank floor URL starts nothing";
  GameObject* root = GlobalDataTools::Instance().modleMapMgr.Get();
  ASSERT_NE(root, nullptr);
  // The floor is placed in the scene, where a prop stays a template outside it. It is also
  // remembered in modleDic under its URL.
  EXPECT_TRUE(root->inScene());
  EXPECT_NE(root->transform().Find("Planes"), nullptr);
  EXPECT_EQ(GlobalDataTools::Instance().modleDic.count(Url("maps/SHA_F2.pelorin")), 1u);
}

/// Serves one path with answers taken in turn, the last one for good.
class AnswersInTurn {
 public:
  struct Answer {
    int status;
    std::string body;
  };
  // The port is bound before the thread starts, so url() is right as soon as the object exists.
  // The constructor returns only once the server is running, so the first request cannot come too
  // early. At least one answer is required, because the index is limited to size() - 1.
  explicit AnswersInTurn(std::vector<Answer> answers) : answers_(std::move(answers)) {
    server_.Get("/floor.pelorin", [this](const httplib::Request&, httplib::Response& res) {
      // The server handles requests on its own threads, so taking the next answer has to be
      // guarded.
      std::lock_guard lock(mutex_);
      // With five answers, requests one to five get indexes 0 to 4; the sixth gets min(5, 4) = 4,
      // the last answer again.
      const Answer& answer = answers_[std::min(next_++, answers_.size() - 1)];
      res.status = answer.status;
      res.set_content(answer.body, "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  // Stopping the server lets the listening call return, which is what allows the join to finish. A
  // thread destroyed without being joined would end the program.
  ~AnswersInTurn() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/floor.pelorin"; }

 private:
  httplib::Server server_;
  std::mutex mutex_;
  std::vector<Answer> answers_;
  size_t next_ = 0;
  int port_ = 0;
  std::thread thread_;
};

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ResourceManagerTest, ARefusedFloorModelIsFetchedAgainWithGrowingPausesAndEachRefusalIsTold) {
  const std::string good = FileBytes(std::string(PELORIN_CONTENT_DIR) + "/maps/SHA_F2.pelorin");
  const std::string garbageGlb = (dir_ / "garbage.pelorin").string();
  // A well-formed bundle whose model file is not glTF. It passes the bundle check and is refused
  // only when the model itself is loaded, a later stage than the other bad answers reach.
  ASSERT_TRUE(content::PackBundle(garbageGlb, {"floor", {{"Ground", kAssetModel, "ground.glb"}}},
                                  {{"ground.glb", "glTF but not really"}}));
  // One answer for each way to be refused: an HTTP error, a bundle cut in half, an empty body and
  // a bundle with a broken model. The whole floor comes last and ends the retries.
  AnswersInTurn server({{500, "{}"}, {200, good.substr(0, good.size() / 2)}, {200, ""},
                        {200, FileBytes(garbageGlb)}, {200, good}});
  std::vector<RefusedContent> refused;
  std::vector<double> when;
  ResourceManager::SetRefusalListener([&](const RefusedContent& r) {
    refused.push_back(r);
    // Times are taken from the world's clock, the same one that the loop below advances by hand.
    when.push_back(world_->time().time());
  });
  int done = 0;
  manager_->StartRoutine(manager_->LoadNetWorkGround(server.url(), [&] { ++done; }));
  // The clock stands still while a transfer is under way, so the pauses measured are the
  // loader's own, however slowly the machine answers.
  HttpClient& http = HttpClient::Of(*world_);
  for (int i = 0; i < 20000 && done == 0; ++i) {
    world_->Tick(http.inFlight() > 0 ? 0.0 : 0.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The listener is static and captures locals of this test by reference, so it must be cleared
  // before they go out of scope.
  ResourceManager::SetRefusalListener(nullptr);
  EXPECT_EQ(done, 1);
  EXPECT_NE(GlobalDataTools::Instance().modleMapMgr.Get(), nullptr) << "the fifth answer is the floor";
  std::vector<std::string> reasons;
  for (const RefusedContent& r : refused) {
    reasons.push_back(r.reason);
    EXPECT_TRUE(r.retried);
    EXPECT_EQ(r.url, server.url());
  }
  EXPECT_THAT(reasons, ::testing::ElementsAre("HTTP 500", "not a bundle (" + std::to_string(good.size() / 2) + " bytes)",
                                              "not a bundle (0 bytes)", ::testing::StartsWith("its \"Ground\" model does not load")));
  ASSERT_EQ(when.size(), 4u);
  // Four refusals give three pauses and so two comparisons. The factor 1.8 instead of 2 leaves
  // room for frames of 0.05 s: a pause of 0.5 s followed by one of 1 s passes, as 1 is more than
  // 0.9.
  for (size_t i = 1; i + 1 < when.size(); ++i) {
    EXPECT_GT(when[i + 1] - when[i], 1.8 * (when[i] - when[i - 1])) << "the pause doubles after each refusal";
  }
}

TEST_F(ResourceManagerTest, LeavingTheARViewKeepsTheModelTemplatesForTheNextEntry) {
  std::vector<std::shared_ptr<GameObject>> templates;
  auto keep = [&](std::shared_ptr<GameObject> t, const SceneListItem&) { templates.push_back(t); };
  const std::string cached = Url("props/treasure.pelorin");
  const std::string downloaded = Url("props/diamond.pelorin");
  manager_->StartRoutine(manager_->LoadPropModle(cached, Item("宝箱"), keep));
  RunUntil([&] { return templates.size() == 1; });
  // A second run of the app finds the first model in the cache folder, the other on the network.
  GlobalDataTools::Instance().modleDic.clear();
  manager_->StartRoutine(manager_->LoadPropModle(cached, Item("宝箱"), keep));
  manager_->StartRoutine(manager_->LoadPropModle(downloaded, Item("钻石"), keep));
  RunUntil([&] { return templates.size() == 3; });
  ASSERT_EQ(templates.size(), 3u);
  EXPECT_EQ(Count("本地缓存道具加载成功:"), 1) << "the first came from the cache file";

  NetWorkManager::Instance()->UnityCancle();
  world_->Tick(0.01);
  // Both cache files are removed after the AR view is left, so a template that was dropped on
  // leaving could not be loaded again unnoticed.
  std::filesystem::remove(manager_->ModelCachePath(cached));
  std::filesystem::remove(manager_->ModelCachePath(downloaded));
  for (const std::string& url : {cached, downloaded}) {
    const size_t before = templates.size();
    manager_->StartRoutine(manager_->LoadPropModle(url, Item("again"), keep));
    ASSERT_EQ(templates.size(), before + 1) << url << " is answered from memory at once";
    ASSERT_TRUE(templates.back()) << url;
    EXPECT_FALSE(templates.back()->IsDestroyed()) << url;
    EXPECT_GT(templates.back()->transform().childCount(), 0) << url << " keeps its model";
    // Instantiating shows that the kept template is still usable, beyond the pointer being valid.
    GameObject* placed = GameObject::Instantiate(*templates.back());
    EXPECT_NE(placed->transform().GetChild(0), nullptr);
  }
}

TEST_F(ResourceManagerTest, ADeadServerIsRetriedWithGrowingPausesUntilItComesBack) {
  // Free now, for the server that comes back later.
  const int port = test::FreePort();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/content/props/treasure.pelorin";
  std::shared_ptr<GameObject> chest;
  manager_->StartRoutine(manager_->LoadPropModle(url, Item("宝箱"), [&](std::shared_ptr<GameObject> t, const SceneListItem&) {
    chest = t;
  }));
  // Frames of 10 ms for 1.2 s: attempts at 0, 0.5 s and 1.5 s would make two failures by now.
  for (int i = 0; i < 120; ++i) {
    world_->Tick(0.01);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(Count("网络加载道具模型失败！"), 2) << "one line per attempt, with pauses between them";
  std::filesystem::create_directories(dir_ / "late");
  // The backend now comes up on the port that refused so far. No frames run while it starts, so
  // the loader's pause does not advance meanwhile.
  auto late = std::make_unique<test::BackendProcess>(dir_ / "late", PELORIN_CONTENT_DIR, port);
  ASSERT_FALSE(late->base().empty());
  RunUntil([&] { return chest != nullptr; });
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(chest->name(), "宝箱");
}

TEST_F(ResourceManagerTest, ACachedFileThatCannotBeReadIsFetchedAgainOnceAndKeptWhole) {
  // What a run killed in the middle of writing, or a full disk, left behind.
  const std::string picture = Url("pictures/cover_landscape.jpg");
  const std::string prop = Url("props/diamond.pelorin");
  const std::string bundle = Served("props/diamond.pelorin");
  // Opening the stream and letting it close at once leaves an empty file under the picture's cache
  // name; the next line leaves the first half of a real bundle.
  std::ofstream(manager_->saveFilePath + "cover_landscape.jpg", std::ios::binary);
  std::ofstream(manager_->ModelCachePath(prop), std::ios::binary) << bundle.substr(0, bundle.size() / 2);
  std::shared_ptr<Texture> shown;
  std::shared_ptr<GameObject> model;
  manager_->LoadImage(picture, [&](std::shared_ptr<Texture> t) { shown = t; });
  manager_->StartRoutine(manager_->LoadPropModle(prop, Item("钻石"), [&](std::shared_ptr<GameObject> t, const SceneListItem&) {
    model = t;
  }));
  RunUntil([&] { return shown && model; });
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, 1000);
  ASSERT_TRUE(model);
  // Getting the content shown is not enough: the broken files must have been replaced with the
  // complete bytes, or the next run would meet them again.
  EXPECT_EQ(Read(manager_->saveFilePath + "cover_landscape.jpg"), Served("pictures/cover_landscape.jpg"));
  EXPECT_EQ(Read(manager_->ModelCachePath(prop)), bundle);

  // Fetched again once: a download that is no bundle either ends there, and leaves nothing cached.
  const std::string wrong = Url("pictures/store.png");
  std::ofstream(manager_->ModelCachePath(wrong), std::ios::binary) << "PK";
  bool called = false;
  RoutineHandle load = manager_->StartRoutine(
      manager_->LoadPropModle(wrong, Item("x"), [&](std::shared_ptr<GameObject>, const SceneListItem&) { called = true; }));
  // The callback is expected never to come, so the routine's own end is what can be waited for.
  RunUntil([&] { return !load.IsRunning(); });
  EXPECT_FALSE(load.IsRunning());
  EXPECT_FALSE(called);
  EXPECT_FALSE(std::filesystem::exists(manager_->ModelCachePath(wrong)));
  // The two files are the repaired picture and prop; the unusable third one is deleted.
  EXPECT_EQ(CacheFiles().size(), 2u) << "no temporary file is left";
}

TEST_F(ResourceManagerTest, DownloadsAFullCacheCannotKeepAreUsedFromMemoryAndTheCacheSaysSoOnce) {
  std::shared_ptr<Texture> shown;
  std::shared_ptr<GameObject> model;
  int floors = 0;
  {
    // The limit holds only inside this block, so the wait for all three loads has to be in it as
    // well. Otherwise a slow download could be written normally after the limit is lifted.
    test::FileSizeLimit full(0);
    manager_->LoadImage(Url("pictures/cover_landscape.jpg"), [&](std::shared_ptr<Texture> t) { shown = t; });
    manager_->StartRoutine(manager_->LoadPropModle(Url("props/diamond.pelorin"), Item("钻石"),
                                                   [&](std::shared_ptr<GameObject> t, const SceneListItem&) { model = t; }));
    manager_->StartRoutine(manager_->LoadNetWorkGround(Url("maps/SHA_F2.pelorin"), [&] { ++floors; }));
    RunUntil([&] { return shown && model && floors > 0; });
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(model);
  EXPECT_EQ(floors, 1);
  ASSERT_NE(GlobalDataTools::Instance().modleMapMgr.Get(), nullptr);
  EXPECT_NE(GlobalDataTools::Instance().modleMapMgr->transform().Find("Planes"), nullptr);
  EXPECT_FALSE(manager_->cacheWritable());
  EXPECT_TRUE(CacheFiles().empty()) << "no empty or partial file is left to be taken as cached";
  // Three downloads could not be stored, yet the warning appears once.
  EXPECT_EQ(Count("the download cache " + manager_->saveFilePath + " is not writable"), 1);
}

TEST_F(ResourceManagerTest, LoadMapdataFailsOnlyForAFailedDownload) {
  auto* loader = GameObject::Create("Loader")->AddComponent<LoadAssetData>();
  struct Case {
    std::string url;
    bool fails;
  };
  for (const Case& c : {Case{Url("maps/SHA_F2.pelorin"), false}, Case{Url("maps/none.pelorin"), true},
                        Case{test::RefusedBase() + "/x", true}}) {
    // Cleared for each case, so that the count below belongs to this URL alone.
    log_.clear();
    RoutineHandle h = loader->StartRoutine(loader->LoadMapdata(c.url));
    RunUntil([&] { return !h.IsRunning(); });
    // A file the server lacks and a refused connection each log one failure; a floor that arrives
    // logs none.
    EXPECT_EQ(Count("Download Failed"), c.fails ? 1 : 0) << c.url;
  }
}

TEST_F(ResourceManagerTest, QuittingEmptiesTheCacheButKeepsMetaFiles) {
  for (const char* name : {"a.png", "b.meta", "123456"}) std::ofstream(manager_->saveFilePath + name) << "x";
  // Copied because manager_ must not be used once the world has ended.
  std::string folder = manager_->saveFilePath;
  StopWorld();
  EXPECT_FALSE(std::filesystem::exists(folder + "a.png"));
  EXPECT_FALSE(std::filesystem::exists(folder + "123456"));
  EXPECT_TRUE(std::filesystem::exists(folder + "b.meta"));
  // TearDown stops a world and removes its listener, so a running one is left for it.
  StartWorld();
}

}  // namespace
}  // namespace pel
