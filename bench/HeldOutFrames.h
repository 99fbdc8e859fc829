#pragma once
// Frames of the sample floor as the positioning library sends them, rendered along the held-out
// walks, for the load programs that put the visual localiser to work.
#include <string>
#include <vector>

namespace pel::bench {

/// The sample floor's map id (its model list's projectId).
inline constexpr int kSampleMapId = 163;

/// A frame as the positioning library sends it: its JPEG and tracking pose.
struct SentFrame {
  std::string jpeg;
  std::vector<double> trackingPose;
};

/// Frames spread along each held-out walk, rendered from the floor bundle in `contentDir`;
/// empty with `error` set when the bundle or a walk cannot be read.
std::vector<SentFrame> RenderHeldOutFrames(const std::string& contentDir, const std::string& sourceDir, std::string& error);

/// The trackframe body of `sent` in `session`, with the intrinsics it was rendered with.
std::string FrameBody(const std::string& session, const SentFrame& sent, int frameId);

}  // namespace pel::bench
