#pragma once
// Static bytes as an answer, honouring a request for one byte range (players seek in videos with
// them). A request for several ranges gets the whole file, once: overlapping ranges could
// otherwise ask for the same bytes thousands of times.
#include <string>

#include "servers/http/ServerMessages.h"

namespace pel::http_server {

/// 200 with `bytes`; 206 with the one range asked for; 416 when that range starts past the end.
ServerResponse BytesResponse(const ServerRequest& request, std::string bytes, std::string contentType);

}  // namespace pel::http_server
