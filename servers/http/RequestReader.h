#pragma once
// Reads one HTTP/1.x request from the bytes of a connection as they arrive, within the front's
// limits: the head's size and line count, the body's size whatever its framing (Content-Length or
// chunked), and no request whose length is ambiguous (conflicting Content-Length headers, or one
// beside Transfer-Encoding), which a proxy in front could read differently.
#include <string>

#include "servers/http/ServerMessages.h"

namespace pel::http_server {

class RequestReader {
 public:
  enum class State { NeedMore, Done, Failed };

  explicit RequestReader(const HttpFrontLimits& limits) : limits_(limits) {}

  /// Consumes what it can of `in`: on Done the request's bytes are removed from `in` (what
  /// follows stays, for the next request) and request() holds it; on Failed, status() and why()
  /// say what is wrong and the connection cannot be read further.
  State Advance(std::string& in);
  /// Whether the head has been read (the body may still be arriving).
  bool headDone() const { return phase_ != Phase::Head; }
  /// Whether the client waits for "100 Continue" before sending the body.
  bool expectsContinue() const { return expectsContinue_; }

  ServerRequest& request() { return request_; }
  int status() const { return status_; }
  const std::string& why() const { return why_; }

 private:
  enum class Phase { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Done, Failed };

  State Fail(int status, std::string why);
  State ReadHead(std::string& in);
  bool ParseHead(const std::string& head);
  bool ParseRequestLine(const std::string& line);
  bool ParseHeader(const std::string& line);
  bool ChooseFraming();
  State ReadChunked(std::string& in);
  bool ReadChunkSize(const std::string& line);

  const HttpFrontLimits& limits_;
  Phase phase_ = Phase::Head;
  ServerRequest request_;
  size_t scanned_ = 0;
  size_t bodyStart_ = 0;
  size_t contentLength_ = 0;
  size_t chunkLeft_ = 0;
  size_t trailerBytes_ = 0;
  bool expectsContinue_ = false;
  int status_ = 0;
  std::string why_;
};

}  // namespace pel::http_server
