#pragma once
// Fetches what the backend names by URL (pictures, prop models, the floor model) through the
// cache folder, and keeps every loaded model template in memory for the run.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"

namespace pel {

class ResourceManager : public Behaviour<ResourceManager> {
 public:
  using PictureCallback = std::function<void(std::shared_ptr<Texture>)>;

  /// The one manager: an existing one in the scene, or a new persistent "ResourceManager".
  static ResourceManager* Instance();

  /// The cache folder, ending in "/", copied from GlobalDataTools when the manager is made.
  std::string saveFilePath;

  void Awake() override;

  /// A picture from the cache if there, else downloaded; the callback gets it or nothing, and is
  /// not called when the download fails at the network level.
  void LoadImage(const std::string& serverPath, PictureCallback SucceedCallBack);
  /// Reads and decodes a cached picture; the callback gets it or nothing.
  void LoadLocalImage(const std::string& localImageUrl, PictureCallback SucceedCallBack);
  /// Reads and decodes a picture file; null when it cannot.
  std::shared_ptr<Texture> LoadTexture2DByIO(const std::string& _url);
  /// Downloads a picture, hands it over, then stores the downloaded bytes at `localPath`.
  Routine LoadRemoteImage(std::string serverPath, std::string localPath, PictureCallback SucceedCallBack);

  /// Deletes the files lying directly in the folder, except names ending in ".meta".
  void DeleteAllFile(const std::string& fullPath);

 private:
  void OnQuit();
};

}  // namespace pel
