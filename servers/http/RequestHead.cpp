/*
 * Turns the pieces of a request head into a ServerRequest, or into a refusal with an HTTP status
 * and a reason. Size limits are checked first, then the request line, then the headers that decide
 * how the body is framed; the first failure ends the work. Status 0 means accepted. A refused
 * request may be left partly filled, for instance with its method but no headers.
 */
#include "servers/http/RequestHead.h"

#include <algorithm>
#include <cctype>

namespace pel::http_server {
namespace {

bool IsTokenChar(char c) {
  // The cast matters: isalnum is undefined for negative values, which a plain char above 127 may
  // have.
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar); }

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(" \t") - b + 1));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool PercentDecode(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // Both digits must lie inside the text, so "%4" at the end is refused. For "%41" high is 4 and
    // low is 1, giving 65, 'A'.
    int high = i + 2 < in.size() ? HexDigit(in[i + 1]) : -1;
    int low = high >= 0 ? HexDigit(in[i + 2]) : -1;
    if (low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

/// The decimal value of a Content-Length, or false for anything but digits (and beyond 18 of them).
bool ParseLength(const std::string& text, size_t& value) {
  // Eighteen digits always fit in 64 bits, so stoull cannot overflow and throw; signs and inner
  // spaces fail the digit test.
  if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), ::isdigit)) return false;
  value = std::stoull(text);
  return true;
}

RequestHeadOutcome Refused(int status, std::string why) { return {status, std::move(why), 0, false}; }

RequestHeadOutcome ReadLine(const HttpFrontLimits& limits, std::string_view method, std::string_view target,
                            std::string_view version, ServerRequest& request) {
  if (!IsToken(method)) return Refused(400, "a malformed request method");
  if (version != "HTTP/1.1" && version != "HTTP/1.0") {
    // "HTTP/2.0" gets 505, while text that does not start with "HTTP/" gets 400.
    return Refused(version.rfind("HTTP/", 0) == 0 ? 505 : 400, "an unsupported protocol version");
  }
  request.method = method;
  request.minorVersion = version == "HTTP/1.1" ? 1 : 0;
  if (target.size() > limits.maxTargetBytes) {
    return Refused(414, "the request target is longer than " + std::to_string(limits.maxTargetBytes) + " bytes");
  }
  // The split comes before decoding, so "%3F" in the path becomes a '?' in it without starting a
  // query. The query itself is kept undecoded.
  const size_t question = target.find('?');
  if (target.empty() || target[0] != '/' || target.find_first_of(" \r\n") != std::string_view::npos ||
      !PercentDecode(target.substr(0, question), request.path)) {
    return Refused(400, "a malformed request target");
  }
  request.query = question == std::string_view::npos ? std::string() : std::string(target.substr(question + 1));
  return {};
}

RequestHeadOutcome ChooseFraming(const HttpFrontLimits& limits, const HeaderList& headers) {
  RequestHeadOutcome framing;
  bool lengthGiven = false;
  for (const auto& [name, value] : headers) {
    if (!IsToken(name) || value.find_first_of("\r\n") != std::string::npos) {
      return Refused(400, "a malformed header line");
    }
    if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
      // A second Transfer-Encoding header or a list such as "gzip, chunked" is refused too.
      if (framing.chunked || !EqualsIgnoringCase(Trim(value), "chunked")) {
        return Refused(501, "an unsupported transfer coding");
      }
      framing.chunked = true;
    } else if (EqualsIgnoringCase(name, "Content-Length")) {
      // A value may be a list: "5, 5" yields 5 twice, then at becomes 5, past the size of 4, and
      // the loop ends. The <= gives an empty value, or the piece after a trailing comma, one pass,
      // in which ParseLength refuses it.
      for (size_t at = 0; at <= value.size();) {
        size_t comma = std::min(value.find(',', at), value.size());
        size_t length = 0;
        if (!ParseLength(Trim(std::string_view(value).substr(at, comma - at)), length)) {
          return Refused(400, "a malformed Content-Length");
        }
        if (lengthGiven && length != framing.contentLength) return Refused(400, "conflicting Content-Length headers");
        lengthGiven = true;
        framing.contentLength = length;
        at = comma + 1;
      }
    } else if (EqualsIgnoringCase(name, "Expect") && !EqualsIgnoringCase(Trim(value), "100-continue")) {
      return Refused(417, "an unsupported expectation");
    }
  }
  // Two framings could disagree on where the body ends. A chunked body leaves contentLength at 0
  // and so passes the size check below.
  if (framing.chunked && lengthGiven) return Refused(400, "both Content-Length and Transfer-Encoding");
  if (framing.contentLength > limits.maxBodyBytes) {
    return Refused(413, "the body is larger than " + std::to_string(limits.maxBodyBytes) + " bytes");
  }
  return framing;
}

}  // namespace

RequestHeadOutcome ReadRequestHead(const HttpFrontLimits& limits, std::string_view method, std::string_view target,
                                   std::string_view version, HeaderList headers, size_t headBytes,
                                   ServerRequest& request) {
  if (headBytes > limits.maxHeadBytes) {
    return Refused(431, "the request head is larger than " + std::to_string(limits.maxHeadBytes) + " bytes");
  }
  if (headers.size() > limits.maxHeaderLines) {
    return Refused(431, "more than " + std::to_string(limits.maxHeaderLines) + " header lines");
  }
  RequestHeadOutcome line = ReadLine(limits, method, target, version, request);
  if (line.status != 0) return line;
  RequestHeadOutcome framing = ChooseFraming(limits, headers);
  // Moved only now, since ChooseFraming reads the headers by reference.
  if (framing.status == 0) request.headers = std::move(headers);
  return framing;
}

}  // namespace pel::http_server
