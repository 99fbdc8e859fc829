#include "content/ResourceManager.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/CacheNames.h"
#include "core/GlobalDataTools.h"
#include "engine/assets/ImageConversion.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/net/Http.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return !in.bad();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

ResourceManager* ResourceManager::Instance() {
  if (auto* existing = GameObject::FindObjectOfType<ResourceManager>()) return existing;
  GameObject* holder = GameObject::Create("ResourceManager");
  GameObject::DontDestroyOnLoad(holder);
  return holder->AddComponent<ResourceManager>();
}

void ResourceManager::Awake() {
  saveFilePath = GlobalDataTools::Instance().SaveFilePath();
  std::error_code ignored;
  if (!saveFilePath.empty()) fs::create_directories(saveFilePath, ignored);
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
    LoadLocalImage(local, std::move(SucceedCallBack));
  } else {
    StartRoutine(LoadRemoteImage(serverPath, local, std::move(SucceedCallBack)));
  }
}

std::shared_ptr<Texture> ResourceManager::LoadTexture2DByIO(const std::string& _url) {
  std::string bytes;
  if (!ReadFile(_url, bytes)) return nullptr;
  return DecodeImage(bytes, fs::path(_url).stem().string());
}

void ResourceManager::LoadLocalImage(const std::string& localImageUrl, PictureCallback SucceedCallBack) {
  std::shared_ptr<Texture> picture = LoadTexture2DByIO(localImageUrl);
  if (SucceedCallBack) SucceedCallBack(picture);
  if (picture) {
    Debug::LogError("________ 本地加载成功 url : " + localImageUrl);
  } else {
    Debug::LogError("________ 下载图片过程中有错误");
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
  std::shared_ptr<Texture> picture = DecodeImage(response.body, fs::path(localPath).stem().string());
  if (!picture) {
    Debug::LogError("________ 下载图片过程中有错误");
    if (SucceedCallBack) SucceedCallBack(nullptr);
    co_return;
  }
  if (SucceedCallBack) SucceedCallBack(picture);
  // The caller already has the picture; a cache that cannot be written only costs a download.
  if (!WriteFile(localPath, response.body)) Debug::LogError("________ 下载图片过程中有错误");
}

void ResourceManager::DeleteAllFile(const std::string& fullPath) {
  std::error_code ec;
  if (!fs::is_directory(fullPath, ec)) return;
  std::vector<std::string> names;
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
  DeleteAllFile(saveFilePath);
  Debug::LogError("Unity---------Quit");
}

}  // namespace pel
