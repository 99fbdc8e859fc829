/*
 * Tells web addresses from local files by their prefix and delivers the bytes of either through
 * one callback, called with empty bytes and a reason on failure.
 */
#include "engine/media/MediaSource.h"

#include <fstream>
#include <sstream>

#include "engine/net/Http.h"

namespace pel {

bool IsRemoteSource(const std::string& source) {
  return source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0;
}

std::string LocalPathOf(const std::string& source) {
  return source.rfind("file://", 0) == 0 ? source.substr(7) : source;
}

void FetchMedia(World& world, const std::string& source,
                std::function<void(bool ok, std::string bytes, const std::string& error)> done) {
  if (IsRemoteSource(source)) {
    HttpClient::Of(world).Get(source, [done](const HttpResponse& r) {
      if (r.networkError) return done(false, {}, r.error);
      // A server's error page also has a body; without this test it would be passed on as media.
      if (r.status < 200 || r.status >= 300) return done(false, {}, "HTTP status " + std::to_string(r.status));
      done(true, r.body, {});
    });
    return;
  }
  std::ifstream in(LocalPathOf(source), std::ios::binary);
  if (!in) return done(false, {}, "cannot open " + LocalPathOf(source));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  done(true, bytes.str(), {});
}

}  // namespace pel
