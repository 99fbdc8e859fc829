#include "content/ResourceManager.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/CacheNames.h"
#include "core/GlobalDataTools.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ImageConversion.h"
#include "engine/core/Debug.h"
#include "engine/core/PendingFile.h"
#include "engine/core/World.h"
#include "engine/net/Http.h"
#include "engine/text/Blank.h"
#include "props/ModleMapMgr.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

constexpr double kFirstRetrySeconds = 0.5;
constexpr double kLastRetrySeconds = 30;

ResourceManager::RefusalListener& Listener() {
  static ResourceManager::RefusalListener listener;
  return listener;
}

void Tell(const RefusedContent& refused) {
  if (Listener()) Listener()(refused);
}

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  bytes = s.str();
  // An empty file still reads as success with empty bytes; only a real read error gives false
  // here.
  return !in.bad();
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  // The size test has to come first, as the unsigned subtraction would wrap for a text shorter
  // than the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void ResourceManager::SetRefusalListener(RefusalListener listener) { Listener() = std::move(listener); }

ResourceManager* ResourceManager::Instance() {
  if (auto* existing = GameObject::FindObjectOfType<ResourceManager>()) return existing;
  GameObject* holder = GameObject::Create("ResourceManager");
  // Keeps the holder across scene changes, so later calls find it instead of creating another.
  GameObject::DontDestroyOnLoad(holder);
  return holder->AddComponent<ResourceManager>();
}

void ResourceManager::Awake() {
  saveFilePath = GlobalDataTools::Instance().SaveFilePath();
  std::error_code ignored;
  if (!saveFilePath.empty()) fs::create_directories(saveFilePath, ignored);
  // The listener can outlast this component, so it holds a Ref, which tests false once the object
  // is gone, rather than a bare `this`.
  Ref<ResourceManager> self(this);
  World::Get().application().AddQuitListener([self] {
    if (self) self->OnQuit();
  });
}

void ResourceManager::LoadImage(const std::string& serverPath, PictureCallback SucceedCallBack) {
  if (serverPath.empty() || serverPath.back() == '/') {
    if (SucceedCallBack) SucceedCallBack(nullptr);
    return;
  }
  std::optional<std::string> name = PictureCacheName(serverPath);
  if (!name) {
    Debug::LogError("________ refused picture name in " + serverPath);
    if (SucceedCallBack) SucceedCallBack(nullptr);
    return;
  }
  Debug::LogError("________ localImageName: " + *name);
  std::string local = saveFilePath + *name;
  std::error_code ec;
  if (fs::is_regular_file(local, ec)) {
    if (std::shared_ptr<Texture> picture = LoadTexture2DByIO(local)) {
      if (SucceedCallBack) SucceedCallBack(picture);
      Debug::LogError("________ 本地加载成功 url : " + local);
      return;
    }
    // A file a failed run left behind is no picture: fetched again, once.
    Debug::LogError("the cached picture " + local + " cannot be read: downloading it again");
    fs::remove(local, ec);
    StartRoutine(LoadImageAgain(serverPath, local, std::move(SucceedCallBack)));
    return;
  }
  StartRoutine(LoadRemoteImage(serverPath, local, std::move(SucceedCallBack)));
}

Routine ResourceManager::LoadImageAgain(std::string serverPath, std::string localPath, PictureCallback SucceedCallBack) {
  auto called = std::make_shared<bool>(false);
  Routine fetch = LoadRemoteImage(serverPath, localPath, [called, SucceedCallBack](std::shared_ptr<Texture> picture) {
    *called = true;
    if (SucceedCallBack) SucceedCallBack(picture);
  });
  co_await fetch;
  // Without a new copy the answer is the one a cached file that cannot be read gives: nothing.
  if (!*called && SucceedCallBack) SucceedCallBack(nullptr);
}

std::shared_ptr<Texture> ResourceManager::LoadTexture2DByIO(const std::string& _url, std::string* why) {
  std::string bytes;
  if (!ReadFile(_url, bytes)) {
    if (why) *why = "the cached copy does not read";
    return nullptr;
  }
  return DecodeImage(bytes, fs::path(_url).stem().string(), why);
}

void ResourceManager::LoadLocalImage(const std::string& localImageUrl, PictureCallback SucceedCallBack,
                                     const std::string& serverPath) {
  std::string why;
  std::shared_ptr<Texture> picture = LoadTexture2DByIO(localImageUrl, &why);
  if (SucceedCallBack) SucceedCallBack(picture);
  if (picture) {
    Debug::LogError("________ 本地加载成功 url : " + localImageUrl);
  } else {
    Debug::LogError("________ 下载图片过程中有错误");
    Tell({serverPath, "", why, false, RefusedContent::Kind::Picture});
  }
}

Routine ResourceManager::LoadRemoteImage(std::string serverPath, std::string localPath, PictureCallback SucceedCallBack) {
  auto answer = std::make_shared<std::optional<HttpResponse>>();
  HttpClient::Of(World::Get()).Get(serverPath, [answer](const HttpResponse& r) { *answer = r; });
  WaitUntil arrived{[answer] { return answer->has_value(); }};
  co_await arrived;
  const HttpResponse& response = **answer;
  std::error_code ec;
  if (response.networkError) {
    Debug::LogError(response.error);
    fs::remove(localPath, ec);
    co_return;
  }
  std::string why = "HTTP " + std::to_string(response.status);
  std::shared_ptr<Texture> picture =
      response.status < 400 ? DecodeImage(response.body, fs::path(localPath).stem().string(), &why) : nullptr;
  if (!picture) {
    Debug::LogError("________ 下载图片过程中有错误");
    Tell({serverPath, "", why, false, RefusedContent::Kind::Picture});
    if (SucceedCallBack) SucceedCallBack(nullptr);
    co_return;
  }
  if (SucceedCallBack) SucceedCallBack(picture);
  // The caller already has the picture; a cache that cannot be written only costs a download.
  PendingFile file(localPath, response.body, false);
  if (!file.Commit()) CacheNotWritable(file.error());
}

void ResourceManager::CacheNotWritable(const std::string& why) {
  Debug::LogError(why);
  if (!cacheWritable_) return;
  cacheWritable_ = false;
  Debug::LogError("the download cache " + saveFilePath + " is not writable: downloads are used from memory");
}

std::shared_ptr<AssetBundle> ResourceManager::OpenDownload(const PendingFile& file, const std::string& bytes,
                                                          std::string* why) {
  if (file.written()) return AssetBundle::LoadFromFile(file.temporaryPath(), why);
  CacheNotWritable(file.error());
  return AssetBundle::LoadFromMemory(bytes);
}

void ResourceManager::KeepDownload(PendingFile& file) {
  if (file.written() && !file.Commit()) CacheNotWritable(file.error());
}

std::string ResourceManager::ModelCachePath(const std::string& url) const { return saveFilePath + ModelCacheName(url); }

Routine ResourceManager::LoadPropModle(std::string url, SceneListItem item, PropCallback action) {
  if (IsBlank(url)) co_return;
  std::error_code ec;
  if (GlobalDataTools::Instance().modleDic.count(url) || fs::is_regular_file(ModelCachePath(url), ec)) {
    if (LoadLocalProp(url, item, action)) co_return;
    Debug::LogError("the cached bundle of " + url + " cannot be opened: downloading it again");
    fs::remove(ModelCachePath(url), ec);
  }
  Routine download = LoadNetWorkProp(url, item, action);
  co_await download;
}

bool ResourceManager::LoadLocalProp(const std::string& url, const SceneListItem& item, const PropCallback& action) {
  auto& dic = GlobalDataTools::Instance().modleDic;
  if (auto it = dic.find(url); it != dic.end()) {
    Debug::LogError("本地Dic缓存道具加载成功:" + it->second->name());
    if (action) action(it->second, item);
    return true;
  }
  Debug::LogError(url);
  std::string why = "the cached bundle holds no asset";
  auto bundle = AssetBundle::LoadFromFile(ModelCachePath(url), &why);
  std::vector<std::string> names = bundle ? bundle->GetAllAssetNames() : std::vector<std::string>{};
  std::shared_ptr<GameObject> asset = names.empty() ? nullptr : bundle->LoadAsset(names.front(), &why);
  // Closed at once, like a downloaded bundle: leaving the AR view unloads the open bundles with
  // their objects, and the template must outlive that in modleDic.
  if (bundle) bundle->Unload(false);
  if (!asset) {
    Debug::LogError("本地缓存道具加载失败:" + url);
    return false;
  }
  Debug::LogError("本地缓存道具加载成功:" + asset->name());
  dic.try_emplace(url, asset);
  if (action) action(asset, item);
  return true;
}

Routine ResourceManager::Download(std::string url, const char* failureLog, std::shared_ptr<HttpResponse> answer) {
  double pause = kFirstRetrySeconds;
  for (;;) {
    auto result = std::make_shared<std::optional<HttpResponse>>();
    HttpClient::Of(World::Get()).Get(url, [result](const HttpResponse& r) { *result = r; });
    WaitUntil arrived{[result] { return result->has_value(); }};
    co_await arrived;
    if (!(*result)->networkError) {
      *answer = std::move(**result);
      co_return;
    }
    Debug::LogError(failureLog);
    Debug::LogError((*result)->error);
    co_await WaitSeconds{pause};
    pause = std::min(pause * 2, kLastRetrySeconds);
  }
}

namespace {

/// An HTTP error page is not a bundle: it is neither cached nor opened.
bool Refused(const HttpResponse& response, const char* failureLog, RefusedContent refused) {
  if (response.status < 400) return false;
  Debug::LogError(failureLog);
  Debug::LogError("HTTP " + std::to_string(response.status) + " " + refused.url);
  refused.reason = "HTTP " + std::to_string(response.status);
  Tell(refused);
  return true;
}

}  // namespace

Routine ResourceManager::LoadNetWorkProp(std::string url, SceneListItem item, PropCallback action) {
  if (url.empty()) co_return;
  const std::string path = ModelCachePath(url);
  std::error_code ec;
  if (fs::is_directory(path, ec)) fs::remove_all(path, ec);
  const std::string name = TrimBlanks(item.sceneInfo.sceneDesc);
  Debug::LogError(url + name);
  auto answer = std::make_shared<HttpResponse>();
  Routine download = Download(url, "网络加载道具模型失败！", answer);
  co_await download;
  if (Refused(*answer, "网络加载道具模型失败！", {url, name, "", false})) co_return;
  PendingFile file(path, answer->body, false);
  std::string why;
  auto bundle = OpenDownload(file, answer->body, &why);
  std::vector<std::string> names = bundle ? bundle->GetAllAssetNames() : std::vector<std::string>{};
  std::shared_ptr<GameObject> asset = names.empty() ? nullptr : bundle->LoadAsset(names.front(), &why);
  if (!asset) {
    Debug::LogError("网络加载道具模型失败！");
    Debug::LogError("not a model bundle: " + url);
    // What is wrong inside a sound bundle says more than its size.
    Tell({url, name, bundle && !why.empty() ? why : "not a model bundle (" + std::to_string(answer->body.size()) + " bytes)", false});
    co_return;
  }
  KeepDownload(file);
  asset->SetName(name);
  GlobalDataTools::Instance().modleDic.try_emplace(url, asset);
  if (action) action(asset, item);
  bundle->Unload(false);
  Debug::LogError("网络道具加载成功:" + asset->name());
}

Routine ResourceManager::LoadNetWorkGround(std::string url, std::function<void()> action) {
  if (IsBlank(url)) co_return;
  const std::string path = ModelCachePath(url);
  std::error_code ec;
  if (fs::is_directory(path, ec)) fs::remove_all(path, ec);
  // Without the floor nothing else can be shown, so a refused one is fetched again.
  for (double pause = kFirstRetrySeconds;; pause = std::min(pause * 2, kLastRetrySeconds)) {
    auto answer = std::make_shared<HttpResponse>();
    Routine download = Download(url, "网络加载地图模型失败！", answer);
    co_await download;
    if (PlaceGround(url, *answer)) break;
    co_await WaitSeconds{pause};
  }
  if (action) action();
}

bool ResourceManager::PlaceGround(const std::string& url, const HttpResponse& answer) {
  if (Refused(answer, "网络加载地图模型失败！", {url, "", "", true, RefusedContent::Kind::FloorModel})) return false;
  PendingFile file(ModelCachePath(url), answer.body, false);
  std::string why;
  auto bundle = OpenDownload(file, answer.body, &why);
  std::shared_ptr<GameObject> ground = bundle ? bundle->LoadAsset("Ground", &why) : nullptr;
  if (!ground) {
    Debug::LogError("网络加载地图模型失败！");
    Debug::LogError("not a floor model bundle: " + url);
    // Each try opens the bundle again; one left open would stay listed for the run.
    if (bundle) bundle->Unload(true);
    const std::string size = " (" + std::to_string(answer.body.size()) + " bytes)";
    Tell({url, "", bundle ? "its \"Ground\" model does not load" + size + ": " + why : "not a bundle" + size, true,
          RefusedContent::Kind::FloorModel});
    return false;
  }
  KeepDownload(file);
  GameObject* root = GameObject::Instantiate(*ground, ground->transform().localPosition(), IdentityQuat());
  GlobalDataTools& tools = GlobalDataTools::Instance();
  tools.modleMapMgr = Ref<GameObject>(root);
  auto* map = root->GetComponent<ModleMapMgr>();
  (map ? map : root->AddComponent<ModleMapMgr>())->Init();
  bundle->Unload(false);
  Debug::LogError("网络地图模型成功读取" + root->name());
  tools.modleDic.try_emplace(url, ground);
  return true;
}

void ResourceManager::DeleteAllFile(const std::string& fullPath) {
  std::error_code ec;
  if (!fs::is_directory(fullPath, ec)) return;
  std::vector<std::string> names;
  // Names are gathered before anything is deleted, so the walk does not run over a folder that is
  // changing. An error ends the walk, and the names found so far are still handled.
  for (auto it = fs::recursive_directory_iterator(fullPath, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
  }
  Debug::LogError(std::to_string(names.size()));
  for (const auto& name : names) {
    if (EndsWith(name, ".meta")) continue;
    std::string path = fullPath + "/" + name;
    Debug::LogError(path);
    fs::remove(path, ec);
  }
}

void ResourceManager::OnQuit() {
  // Clears the cached downloads, so the disk cache mainly saves repeated requests within one run.
  DeleteAllFile(saveFilePath);
  // Passing true also unloads the objects that came from bundles still open, so this belongs at
  // the very end of the run.
  AssetBundle::UnloadAllAssetBundles(true);
  Debug::LogError("Unity---------Quit");
}

}  // namespace pel
