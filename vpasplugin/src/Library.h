#pragma once
// The library's one state. Calls come from one thread at a time (the caller's main loop); the
// callbacks run inside those calls, on that thread.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <google/protobuf/message_lite.h>

#include "Config.h"
#include "Fusion.h"
#include "RecordedWalk.h"
#include "vpasplugin/vpasplugin.h"

namespace vpas {

class Library {
 public:
  static Library& Get();

  /// Through the log callback, when one is registered.
  void Log(const std::string& text) const;

  int32_t InitQuerySystem(int32_t width, int32_t height, const float* intrinsics, const char* configFolder);
  int32_t TrackFrame(const uint8_t* gray, double timeMs, const float* pose);
  /// A frame tracked at `timeMs` would be sent to the server.
  bool RequestDue(double timeMs) const;
  /// RequestDue for a caller that then prepares the frame's image only when due: after no, the
  /// next tracked frame sends nothing, as its image may be an old one.
  int32_t AskRequestDue(double timeMs);
  VPASPoseResult Pose();
  VPASResultDataList Decode(const uint8_t* answer, int32_t trackID, int32_t length);
  int32_t LocationCount(const uint8_t* answer, int32_t length);
  VPASLocationDataList Locations(const uint8_t* answer, int32_t length);
  PbBuffer Encode(const VPASRequestData& request, const DeviceData& device);
  int32_t DecodeOnlyLoc(const uint8_t* answer, int32_t length, ParsedVPSPbData* parsed);
  void SetLocationSession(std::string session);
  int32_t Reset();

  std::string phoneType, version, userId, sessionId;
  // Null means not registered: without its callback a request of that kind is not sent, and log
  // texts are dropped.
  OnTrackFrameCallBackFunc frameCallback = nullptr;
  OnGetLocationCallBackFunc locationCallback = nullptr;
  OnLogCallBackFunc logCallback = nullptr;
  bool paused = false;
  RecordedWalk walk;
  /// Results of the image helpers, one buffer per helper.
  std::vector<uint8_t> rotated, gray, resized;

 private:
  struct Awaited {
    int32_t id = 0;
    bool location = false;
    double sentMs = 0;
    glm::dmat4 trackingPose{1.0};
  };
  /// The next request is a location request.
  bool LocationNext() const;
  void Send(const uint8_t* frame, double timeMs);
  bool ReadAnswer(const uint8_t* answer, int32_t length, const char* call, google::protobuf::MessageLite& message) const;

  std::optional<LibraryConfig> config_;
  int32_t width_ = 0, height_ = 0;
  std::array<float, 9> intrinsics_{};
  Fusion fusion_{8, 0.25, 3};
  std::string locationSession_;
  bool locationDue_ = false;
  std::optional<Awaited> awaited_;
  std::optional<double> lastSentMs_;
  bool imageNotWanted_ = false;
  int32_t nextId_ = 0;
  std::optional<glm::dmat4> tracking_;
  /// The newest tracked frame's time stamp: a fix counts from the frame it arrived after.
  double lastFrameMs_ = 0;
  std::array<double, 12> pose_{};
  // Members, not locals, because the records returned to C callers point into them.
  std::vector<float> resultPoses_, onlyLocPose_, onlyLocTracker_;
  std::vector<int32_t> resultStatus_;
  std::string mapTag_, building_, floor_;
  std::string locationTags_, locationBuildings_, locationFloors_, locationSessions_;
};

}  // namespace vpas
