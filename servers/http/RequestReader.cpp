/*
 * Parses one request step by step from a buffer the caller keeps appending to. The phase moves
 * from the head to either a body of known length or a cycle of chunk size, data and line end that
 * finishes with trailers; any step can fail, and a failure is final. Between calls the offsets
 * kept here point into that buffer, so until Done the caller may only append to it. Each request
 * needs a new reader.
 */
#include "servers/http/RequestReader.h"

#include <algorithm>
#include <cctype>

namespace pel::http_server {
namespace {

// Limits a chunk-size line together with its extensions, which are otherwise ignored.
constexpr size_t kMaxChunkLine = 1024;

bool IsTokenChar(char c) {
  // The cast matters: isalnum is undefined for negative values, which bytes above 127 can be where
  // char is signed.
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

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

// Unlike in a form body, '+' stays as it is. A broken escape gives false and leaves `out` half
// filled; "%2F" gives 2 * 16 + 15 = 47, a '/'.
bool PercentDecode(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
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
  // Eighteen digits fit in 64 bits, so std::stoull cannot throw.
  if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), ::isdigit)) return false;
  value = std::stoull(text);
  return true;
}

}  // namespace

// The phase stays Failed, so later calls to Advance report the same failure. The bool parsers call
// this for its effect and return false themselves.
RequestReader::State RequestReader::Fail(int status, std::string why) {
  phase_ = Phase::Failed;
  status_ = status;
  why_ = std::move(why);
  return State::Failed;
}

RequestReader::State RequestReader::Advance(std::string& in) {
  if (phase_ == Phase::Head) {
    State head = ReadHead(in);
    // ReadHead answers NeedMore for a complete head too; only the changed phase tells the two
    // apart, and then the body is tried at once.
    if (phase_ == Phase::Head || head == State::Failed) return head;
  }
  if (phase_ == Phase::Body) {
    // The head stays in `in` until the body is complete. With the body starting at 100, a length
    // of 20 and 130 bytes in, 120 are erased and 10 remain for the next request. A length of 0 is
    // done immediately.
    if (in.size() - bodyStart_ < contentLength_) return State::NeedMore;
    request_.body = in.substr(bodyStart_, contentLength_);
    in.erase(0, bodyStart_ + contentLength_);
    phase_ = Phase::Done;
  }
  if (phase_ == Phase::ChunkSize || phase_ == Phase::ChunkData || phase_ == Phase::ChunkEnd ||
      phase_ == Phase::Trailer) {
    return ReadChunked(in);
  }
  return phase_ == Phase::Done ? State::Done : phase_ == Phase::Failed ? State::Failed : State::NeedMore;
}

RequestReader::State RequestReader::ReadHead(std::string& in) {
  // Empty lines before a request line are allowed (some clients send one after a body).
  size_t lead = 0;
  while (in.compare(lead, 2, "\r\n") == 0) lead += 2;
  in.erase(0, lead);
  // Steps back three bytes because the blank line may have been split between reads: after 200
  // scanned bytes the search resumes at 197. Starting from 0 each time would rescan the whole head
  // for every small read.
  size_t end = in.find("\r\n\r\n", scanned_ > 3 ? scanned_ - 3 : 0);
  if (end == std::string::npos) {
    scanned_ = in.size();
    if (in.size() > limits_.maxHeadBytes)
      return Fail(431, "the request head is larger than " + std::to_string(limits_.maxHeadBytes) + " bytes");
    return State::NeedMore;
  }
  // Needed besides the check above, since an oversized head can arrive complete in one go.
  if (end + 4 > limits_.maxHeadBytes)
    return Fail(431, "the request head is larger than " + std::to_string(limits_.maxHeadBytes) + " bytes");
  // The part passed on includes the last line's "\r\n", so ParseHead finds an end for every line.
  if (!ParseHead(in.substr(0, end + 2)) || !ChooseFraming()) return State::Failed;
  bodyStart_ = end + 4;
  return State::NeedMore;
}

bool RequestReader::ParseHead(const std::string& head) {
  size_t lineEnd = head.find("\r\n");
  if (!ParseRequestLine(head.substr(0, lineEnd))) return false;
  for (size_t at = lineEnd + 2; at < head.size();) {
    size_t next = head.find("\r\n", at);
    // Checked before the line is added, so exactly maxHeaderLines are accepted.
    if (request_.headers.size() == limits_.maxHeaderLines) {
      Fail(431, "more than " + std::to_string(limits_.maxHeaderLines) + " header lines");
      return false;
    }
    if (!ParseHeader(head.substr(at, next - at))) return false;
    at = next + 2;
  }
  return true;
}

// Wants exactly two spaces. "GET /a%20b?x=1 HTTP/1.1" has them at 3 and 14 and gives the path "/a
// b" and the query "x=1", which is not decoded here.
bool RequestReader::ParseRequestLine(const std::string& line) {
  size_t first = line.find(' ');
  size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
  if (second == std::string::npos || line.find(' ', second + 1) != std::string::npos) {
    Fail(400, "a malformed request line");
    return false;
  }
  request_.method = line.substr(0, first);
  std::string target = line.substr(first + 1, second - first - 1);
  std::string version = line.substr(second + 1);
  if (request_.method.empty() || !std::all_of(request_.method.begin(), request_.method.end(), IsTokenChar)) {
    Fail(400, "a malformed request method");
    return false;
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") {
    Fail(version.rfind("HTTP/", 0) == 0 ? 505 : 400, "an unsupported protocol version");
    return false;
  }
  request_.minorVersion = version == "HTTP/1.1" ? 1 : 0;
  if (target.size() > limits_.maxTargetBytes) {
    Fail(414, "the request target is longer than " + std::to_string(limits_.maxTargetBytes) + " bytes");
    return false;
  }
  size_t question = target.find('?');
  // Splitting at '?' comes before decoding, so an escaped "%3F" stays in the path. Targets without
  // a leading '/', such as "*", are refused.
  if (target.empty() || target[0] != '/' || !PercentDecode(target.substr(0, question), request_.path)) {
    Fail(400, "a malformed request target");
    return false;
  }
  if (question != std::string::npos) request_.query = target.substr(question + 1);
  return true;
}

bool RequestReader::ParseHeader(const std::string& line) {
  size_t colon = line.find(':');
  // A space is no token character, so a blank before the colon and a continuation line that starts
  // with one are both refused.
  if (colon == 0 || colon == std::string::npos || !std::all_of(line.begin(), line.begin() + colon, IsTokenChar) ||
      line.find_first_of("\r\n") != std::string::npos) {
    Fail(400, "a malformed header line");
    return false;
  }
  request_.headers.emplace_back(line.substr(0, colon), Trim(std::string_view(line).substr(colon + 1)));
  return true;
}

// Decides how the body ends. With neither header the length stays 0 and the request is complete
// after its head.
bool RequestReader::ChooseFraming() {
  bool lengthGiven = false, chunked = false;
  for (const auto& [name, value] : request_.headers) {
    if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
      if (chunked || !EqualsIgnoringCase(value, "chunked")) return Fail(501, "an unsupported transfer coding"), false;
      chunked = true;
    } else if (EqualsIgnoringCase(name, "Content-Length")) {
      // A Content-Length may be a list of equal values: "5, 5" counts as 5, "5, 6" is a conflict,
      // and "5," fails on its empty last item.
      for (size_t at = 0; at <= value.size();) {
        size_t comma = std::min(value.find(',', at), value.size());
        size_t length = 0;
        if (!ParseLength(Trim(std::string_view(value).substr(at, comma - at)), length)) {
          return Fail(400, "a malformed Content-Length"), false;
        }
        if (lengthGiven && length != contentLength_) return Fail(400, "conflicting Content-Length headers"), false;
        lengthGiven = true;
        contentLength_ = length;
        at = comma + 1;
      }
    } else if (EqualsIgnoringCase(name, "Expect")) {
      if (!EqualsIgnoringCase(value, "100-continue")) return Fail(417, "an unsupported expectation"), false;
      expectsContinue_ = true;
    }
  }
  if (chunked && lengthGiven) return Fail(400, "both Content-Length and Transfer-Encoding"), false;
  if (contentLength_ > limits_.maxBodyBytes) {
    return Fail(413, "the body is larger than " + std::to_string(limits_.maxBodyBytes) + " bytes"), false;
  }
  phase_ = chunked ? Phase::ChunkSize : Phase::Body;
  return true;
}

// Decodes as far as the input goes, then stops with the phase and `chunkLeft_` remembered.
// "5\r\nhello\r\n0\r\n\r\n" reads a size of 5, takes "hello" and its line end, reads 0, which
// leads to the trailers, and ends at the empty line.
RequestReader::State RequestReader::ReadChunked(std::string& in) {
  size_t at = bodyStart_;
  while (phase_ != Phase::Done && phase_ != Phase::Failed) {
    if (phase_ == Phase::ChunkData) {
      size_t take = std::min(chunkLeft_, in.size() - at);
      request_.body.append(in, at, take);
      at += take;
      chunkLeft_ -= take;
      if (chunkLeft_ > 0) break;
      phase_ = Phase::ChunkEnd;
      continue;
    }
    if (phase_ == Phase::ChunkEnd) {
      if (in.size() - at < 2) break;
      if (in.compare(at, 2, "\r\n") != 0) return Fail(400, "a malformed chunk");
      at += 2;
      phase_ = Phase::ChunkSize;
      continue;
    }
    size_t end = in.find("\r\n", at);
    // The line so far; without its end yet, a last "\r" may be the start of it.
    const size_t pending = in.size() - at;
    // For "1a\r" without its "\n" the length is 2, so the limits below do not depend on where the
    // reads were split. Testing them before the line is complete stops a line that never ends.
    const size_t length = end != std::string::npos ? end - at : pending - (pending > 0 && in.back() == '\r' ? 1 : 0);
    if (phase_ == Phase::ChunkSize && length > kMaxChunkLine) return Fail(400, "a malformed chunk");
    if (phase_ == Phase::Trailer && trailerBytes_ + length + 2 > limits_.maxHeadBytes) {
      return Fail(431, "the trailers are larger than " + std::to_string(limits_.maxHeadBytes) + " bytes");
    }
    if (end == std::string::npos) break;
    std::string line = in.substr(at, end - at);
    at = end + 2;
    if (phase_ == Phase::ChunkSize) {
      if (!ReadChunkSize(line)) return State::Failed;
    } else if (line.empty()) {
      phase_ = Phase::Done;
    } else {
      // Trailers are counted towards the limit but not kept in the request.
      trailerBytes_ += line.size() + 2;
    }
  }
  // What was decoded is dropped from the input, so a slow chunked body holds one copy.
  in.erase(0, at);
  // `in` now begins at the next undecoded byte; the first pass has removed the head as well.
  bodyStart_ = 0;
  return phase_ == Phase::Done ? State::Done : phase_ == Phase::Failed ? State::Failed : State::NeedMore;
}

bool RequestReader::ReadChunkSize(const std::string& line) {
  std::string size = Trim(std::string_view(line).substr(0, line.find(';')));
  // Fifteen hexadecimal digits are at most 60 bits, so the sum with the body's size below cannot
  // overflow. "1a;x=1" is read as "1a", or 26.
  if (size.empty() || size.size() > 15 || !std::all_of(size.begin(), size.end(), ::isxdigit)) {
    return Fail(400, "a malformed chunk size"), false;
  }
  chunkLeft_ = std::stoull(size, nullptr, 16);
  // Tested on the announced size, before any of the chunk's data is stored.
  if (request_.body.size() + chunkLeft_ > limits_.maxBodyBytes) {
    return Fail(413, "the body is larger than " + std::to_string(limits_.maxBodyBytes) + " bytes"), false;
  }
  phase_ = chunkLeft_ == 0 ? Phase::Trailer : Phase::ChunkData;
  return true;
}

}  // namespace pel::http_server
