#pragma once
// Downloads a file by URL and only checks that the download succeeded.
#include <string>

#include "engine/core/GameObject.h"

namespace pel {

class LoadAssetData : public Behaviour<LoadAssetData> {
 public:
  /// Fails with "Download Failed" and the error text on a network failure or an HTTP error
  /// status; the data is discarded.
  Routine LoadMapdata(std::string path);
};

}  // namespace pel
