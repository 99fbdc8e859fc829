#pragma once
// What the front itself checks of a request head the HTTP library has read: the limits on its size
// and line count, the target and its escapes, and a framing that is not ambiguous (conflicting
// Content-Length headers, or one beside Transfer-Encoding, which a proxy in front could read
// differently) and whose declared body fits.
#include <string>
#include <string_view>

#include "servers/http/ServerMessages.h"

namespace pel::http_server {

struct RequestHeadOutcome {
  /// 0 when the head is accepted; otherwise the status it is refused with, and why.
  int status = 0;
  std::string why;
  /// The declared body length (0 when none is declared or the body is chunked).
  size_t contentLength = 0;
  bool chunked = false;
};

/// Fills `request` (method, path, query, version, headers; not the body) from the head's pieces:
/// `target` as sent (escapes undecoded, query included), `version` as "HTTP/1.x", `headBytes` the
/// size of the whole head on the wire.
RequestHeadOutcome ReadRequestHead(const HttpFrontLimits& limits, std::string_view method, std::string_view target,
                                   std::string_view version, HeaderList headers, size_t headBytes,
                                   ServerRequest& request);

}  // namespace pel::http_server
