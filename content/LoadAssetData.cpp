/*
 * Runs one download as a coroutine that waits for the HTTP callback and logs a failure.
 */
#include "content/LoadAssetData.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/net/Http.h"

namespace pel {

Routine LoadAssetData::LoadMapdata(std::string path) {
  // Shared with the callback, so a reply arriving after the routine is gone still writes to live
  // memory.
  auto answer = std::make_shared<std::optional<HttpResponse>>();
  HttpClient::Of(World::Get()).Get(path, [answer](const HttpResponse& r) { *answer = r; });
  WaitUntil arrived{[answer] { return answer->has_value(); }};
  co_await arrived;
  const HttpResponse& response = **answer;
  if (response.networkError) {
    Debug::LogError("Download Failed" + response.error);
  } else if (response.status >= 400) {
    Debug::LogError("Download Failed" + std::string("HTTP ") + std::to_string(response.status));
  }
}

}  // namespace pel
