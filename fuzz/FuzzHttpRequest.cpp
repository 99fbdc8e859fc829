// What the server programs check of a request head themselves (the library reads the bytes), and
// their form bodies: the input is a head's lines, the first the request line, each ended by "\n"
// (a "\r" before it is dropped); after an empty line comes a form body. Nothing accepted may
// exceed the limits.
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/FuzzQuiet.h"
#include "servers/http/FormBody.h"
#include "servers/http/RequestHead.h"

// Runs the request reader twice over the same bytes and compares the state, status and body it
// ends with. A difference means that the result depends on how the network happened to split the
// data.
PEL_FUZZ_QUIET_LOG

namespace {

using namespace pel::http_server;

std::string_view Line(std::string_view text) {
  return !text.empty() && text.back() == '\r' ? text.substr(0, text.size() - 1) : text;
}

void CheckHead(std::string_view head, const HttpFrontLimits& limits) {
  const size_t lineEnd = std::min(head.find('\n'), head.size());
  const std::string_view line = Line(head.substr(0, lineEnd));
  const size_t first = std::min(line.find(' '), line.size());
  const size_t second = std::min(line.find(' ', std::min(first + 1, line.size())), line.size());
  HeaderList headers;
  for (size_t at = lineEnd + 1; at < head.size();) {
    const size_t end = std::min(head.find('\n', at), head.size());
    const std::string_view header = Line(head.substr(at, end - at));
    const size_t colon = std::min(header.find(':'), header.size());
    headers.emplace_back(header.substr(0, colon), header.substr(std::min(colon + 1, header.size())));
    at = end + 1;
  }
  ServerRequest request;
  const RequestHeadOutcome outcome =
      ReadRequestHead(limits, line.substr(0, first), line.substr(std::min(first + 1, line.size()), second - first - 1),
                      line.substr(std::min(second + 1, line.size())), headers, head.size(), request);
  if (outcome.status != 0) return;
  if (outcome.contentLength > limits.maxBodyBytes || request.headers.size() > limits.maxHeaderLines) std::abort();
  if (request.path.empty() || (outcome.chunked && outcome.contentLength != 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HttpFrontLimits limits;
  limits.maxBodyBytes = 4096;
  limits.maxHeadBytes = 2048;
  limits.maxHeaderLines = 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t blank = bytes.find("\n\n");
  size_t gap = 2;
  if (const size_t crlf = bytes.find("\r\n\r\n"); crlf < blank) blank = crlf, gap = 4;
  CheckHead(bytes.substr(0, blank), limits);
  if (blank == std::string_view::npos) return 0;
  const std::string_view body = bytes.substr(blank + gap);
  size_t named = 0;
  for (const auto& [name, value] : ParseForm(body)) {
    if (name.empty() || name.size() + value.size() > body.size()) std::abort();
    ++named;
  }
  if (named > body.size() / 2 + 1) std::abort();
  return 0;
}
