/*
 * Answers a request with the whole of a byte string, with one slice of it (206) or with a refusal
 * (416). The Range header is parsed against the size of the bytes into clamped offsets, and that
 * result alone decides which of the three is built. A header that does not parse counts as no
 * header, so malformed input still gets the whole.
 */
#include "servers/http/ByteRanges.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace pel::http_server {
namespace {

// Both offsets are inclusive, and they are used only when `satisfiable` is true.
struct Range {
  size_t first = 0;
  size_t last = 0;
  bool satisfiable = true;
};

std::optional<size_t> Number(const std::string& text) {
  // Eighteen digits fit in 64 bits, so std::stoull cannot overflow and throw here.
  if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), ::isdigit)) return std::nullopt;
  return std::stoull(text);
}

/// The one range of a "bytes=FIRST-LAST", "bytes=FIRST-" or "bytes=-SUFFIX" header; nullopt for
/// anything else, which is answered with the whole.
std::optional<Range> OneRange(const std::string& header, size_t size) {
  if (header.rfind("bytes=", 0) != 0 || header.find(',') != std::string::npos) return std::nullopt;
  std::string spec = header.substr(6);
  size_t dash = spec.find('-');
  if (dash == std::string::npos) return std::nullopt;
  std::optional<size_t> first = dash == 0 ? std::optional<size_t>(0) : Number(spec.substr(0, dash));
  std::optional<size_t> last =
      dash + 1 == spec.size() ? std::optional<size_t>(SIZE_MAX) : Number(spec.substr(dash + 1));
  if (!first || !last) return std::nullopt;
  if (dash == 0) {
    if (*last == SIZE_MAX || *last == 0) return std::nullopt;
    // Of 100 bytes, "-5" gives 95 to 99, and "-500" is cut to the whole, 0 to 99.
    return Range{size - std::min(*last, size), size == 0 ? 0 : size - 1, size > 0};
  }
  if (*last < *first) return std::nullopt;
  // Of 100 bytes, "10-" arrives with SIZE_MAX as its end and becomes 10 to 99; "100-" is not
  // satisfiable.
  return Range{*first, std::min(*last, size == 0 ? 0 : size - 1), *first < size};
}

}  // namespace

ServerResponse BytesResponse(const ServerRequest& request, std::string bytes, std::string contentType) {
  ServerResponse response;
  response.contentType = std::move(contentType);
  response.headers.emplace_back("Accept-Ranges", "bytes");
  std::optional<Range> range = OneRange(request.Header("Range"), bytes.size());
  const std::string total = std::to_string(bytes.size());
  if (!range) {
    response.body = std::move(bytes);
  } else if (!range->satisfiable) {
    response.status = 416;
    response.headers.emplace_back("Content-Range", "bytes */" + total);
  } else {
    response.status = 206;
    response.headers.emplace_back(
        "Content-Range", "bytes " + std::to_string(range->first) + "-" + std::to_string(range->last) + "/" + total);
    response.body = bytes.substr(range->first, range->last - range->first + 1);
  }
  return response;
}

}  // namespace pel::http_server
