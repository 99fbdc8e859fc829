#pragma once
// "trackframe" and "getlocation": protocol-buffers requests answered through the localiser.
#include <atomic>
#include <string>

#include "servers/positioning/CallAnswer.h"
#include "servers/positioning/Localiser.h"
#include "servers/positioning/SessionStore.h"
#include "servers/positioning/VpsOptions.h"

namespace pelorin::vpas {
class FrameRequest;
}

namespace pel::vps_server {

/// Frames answered so far, by the localiser's outcome.
struct FrameCounts {
  int positioned = 0;
  int notPositioned = 0;
};

class FrameCalls {
 public:
  FrameCalls(SessionStore& sessions, Localiser& localiser, const VpsOptions& options)
      : sessions_(sessions), localiser_(&localiser), options_(options) {}

  /// The localiser that answers from now on (set before serving begins).
  void Use(Localiser& localiser) { localiser_ = &localiser; }

  /// 400 for a body that is not a frame request or a pose that is not finite, 404 for an
  /// unknown session, 503 for a lost answer or an unreachable store; else an Answer message.
  VpsAnswer TrackFrame(const std::string& body);
  /// As TrackFrame, for a location request: the answer also lists the session's map.
  VpsAnswer GetLocation(const std::string& body);
  FrameCounts counts() const { return {positioned_.load(), notPositioned_.load()}; }

 private:
  VpsAnswer Answer(const pelorin::vpas::FrameRequest& request, bool location);

  SessionStore& sessions_;
  Localiser* localiser_;
  const VpsOptions& options_;
  std::atomic<int> positioned_{0};
  std::atomic<int> notPositioned_{0};
};

}  // namespace pel::vps_server
