// The server programs' request reader, fed the same bytes whole and in small pieces: both ways
// must agree, and nothing read may exceed the limits.
#include <cstdlib>
#include <string>

#include "fuzz/FuzzQuiet.h"
#include "servers/http/RequestReader.h"

// Runs the request reader twice over the same bytes and compares the state, status and body it
// ends with. A difference means that the result depends on how the network happened to split the
// data.
PEL_FUZZ_QUIET_LOG

namespace {

using pel::http_server::RequestReader;

struct Outcome {
  RequestReader::State state;
  int status;
  std::string body;
};

Outcome Read(const std::string& bytes, size_t piece, const pel::http_server::HttpFrontLimits& limits) {
  RequestReader reader(limits);
  std::string in;
  RequestReader::State state = RequestReader::State::NeedMore;
  // Stops as soon as the reader is done or has failed. With 20 bytes and a piece of 7, the reader
  // sees 7, 7 and then 6 more.
  for (size_t at = 0; at < bytes.size() && state == RequestReader::State::NeedMore; at += piece) {
    in.append(bytes, at, piece);
    state = reader.Advance(in);
  }
  return {state, reader.status(), state == RequestReader::State::Done ? reader.request().body : std::string()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pel::http_server::HttpFrontLimits limits;
  // Low limits let short inputs reach them.
  limits.maxBodyBytes = 4096;
  limits.maxHeadBytes = 2048;
  limits.maxHeaderLines = 16;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // One more than the size gives a single step, and is never zero.
  Outcome whole = Read(bytes, bytes.size() + 1, limits);
  Outcome pieces = Read(bytes, 7, limits);
  if (whole.state != pieces.state || whole.status != pieces.status || whole.body != pieces.body) std::abort();
  if (whole.body.size() > limits.maxBodyBytes) std::abort();
  return 0;
}
