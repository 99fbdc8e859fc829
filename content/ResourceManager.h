#pragma once
// Fetches what the backend names by URL (pictures, prop models, the floor model) through the
// cache folder, and keeps every loaded model template in memory for the run.
#include <functional>
#include <memory>
#include <string>

#include "backend/BackendRecords.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"

namespace pel {

struct HttpResponse;
class AssetBundle;
class PendingFile;

/// A download the manager could not use.
struct RefusedContent {
  enum class Kind { FloorModel, PropModel, Picture };
  std::string url;
  /// The content item's trimmed sceneDesc; empty for the floor model and for pictures, which
  /// are asked for by address alone.
  std::string item;
  /// "HTTP 404", or what is wrong with the bytes.
  std::string reason;
  /// Whether it is fetched again (the floor model is; a prop's bundle is not).
  bool retried = false;
  Kind kind = Kind::PropModel;
};

class ResourceManager : public Behaviour<ResourceManager> {
 public:
  using RefusalListener = std::function<void(const RefusedContent&)>;
  /// Told of every refused download after its log lines (tools watching a run); null: nobody.
  static void SetRefusalListener(RefusalListener listener);

  using PictureCallback = std::function<void(std::shared_ptr<Texture>)>;
  /// Gets a model template (never an instance) and the content item it was asked for.
  using PropCallback = std::function<void(std::shared_ptr<GameObject>, const SceneListItem&)>;

  /// The one manager: an existing one in the scene, or a new persistent "ResourceManager".
  static ResourceManager* Instance();

  /// The cache folder, ending in "/", copied from GlobalDataTools when the manager is made.
  std::string saveFilePath;

  void Awake() override;

  /// A picture from the cache if there, else downloaded; the callback gets it or nothing, and is
  /// not called when the download fails at the network level.
  void LoadImage(const std::string& serverPath, PictureCallback SucceedCallBack);
  /// Reads and decodes a cached picture; the callback gets it or nothing (a refusal of
  /// `serverPath`, the address it was cached from, is told then).
  void LoadLocalImage(const std::string& localImageUrl, PictureCallback SucceedCallBack,
                      const std::string& serverPath = {});
  /// Reads and decodes a picture file; null (with the reason in `why`) when it cannot.
  std::shared_ptr<Texture> LoadTexture2DByIO(const std::string& _url, std::string* why = nullptr);
  /// Downloads a picture, hands it over, then stores the downloaded bytes at `localPath`; an
  /// error page or bytes that are no picture are told as refused.
  Routine LoadRemoteImage(std::string serverPath, std::string localPath, PictureCallback SucceedCallBack);

  /// A prop's model template from memory, the cache or the network; nothing for a blank URL.
  Routine LoadPropModle(std::string url, SceneListItem item, PropCallback action);
  /// The cached bundle's first asset (or the template already in memory); false when the cached
  /// file cannot be opened.
  bool LoadLocalProp(const std::string& url, const SceneListItem& item, const PropCallback& action);
  /// Downloads the bundle, caches it and hands over its first asset named after the item.
  /// A network failure is retried without limit, waiting 0.5 s, then twice as long each time
  /// up to 30 s.
  Routine LoadNetWorkProp(std::string url, SceneListItem item, PropCallback action);
  /// Downloads the floor model (always), instantiates its "Ground" as the map content root. A
  /// network failure, an HTTP error or a bundle without a usable "Ground" is fetched again, with
  /// the growing pause of LoadNetWorkProp.
  Routine LoadNetWorkGround(std::string url, std::function<void()> action);

  /// The cache file of a model bundle URL.
  std::string ModelCachePath(const std::string& url) const;

  /// Deletes the files lying directly in the folder, except names ending in ".meta".
  void DeleteAllFile(const std::string& fullPath);
  /// False once a download could not be kept in the cache folder (it is then used from memory).
  bool cacheWritable() const { return cacheWritable_; }

 private:
  void OnQuit();
  /// The floor model from a downloaded answer made the map content root; false (logged and
  /// told) when the answer is refused.
  bool PlaceGround(const std::string& url, const HttpResponse& answer);
  /// Downloads a picture whose cached file could not be read; the callback gets nothing when the
  /// download fails too.
  Routine LoadImageAgain(std::string serverPath, std::string localPath, PictureCallback SucceedCallBack);
  /// Logs why; the first time, also that the cache cannot keep downloads.
  void CacheNotWritable(const std::string& why);
  /// The bundle just downloaded: read back from its pending cache file, else from `bytes`.
  std::shared_ptr<AssetBundle> OpenDownload(const PendingFile& file, const std::string& bytes, std::string* why);
  /// Gives a download that opened its place in the cache.
  void KeepDownload(PendingFile& file);
  /// Downloads `url` until an answer comes, with the growing pause between failures.
  Routine Download(std::string url, const char* failureLog, std::shared_ptr<HttpResponse> answer);

  bool cacheWritable_ = true;
};

}  // namespace pel
