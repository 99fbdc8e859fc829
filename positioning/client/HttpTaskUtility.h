#pragma once
// The positioning server client: signed session calls, the camera intrinsics, the map-id lookup,
// the error report, and the frame and location uploads of the native library's requests.
// Its routines run on its own scene object.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/net/Http.h"
#include "positioning/client/ARSingleton.h"
#include "positioning/client/IVPASInitLocEventHandler.h"
#include "positioning/client/RequestSignature.h"
#include "positioning/client/ServerCallback.h"
#include "positioning/client/VPASLocEventHandler.h"
#include "vpasplugin/vpasplugin.h"

namespace pel {

class HttpTaskUtility : public ARSingleton<HttpTaskUtility> {
 public:
  using Callback = std::function<void(const ServerCallback&)>;

  /// Session by AR key.
  void CreateSession(int32_t arkey, double lat, double lng);
  /// Session for the map version.
  void CreateSession(const std::string& phoneType, double lat, double lng);
  /// The map-id lookup, then the session for the open map once it has answered.
  void CreateSessionForOpenMap(int32_t resourceDataId, int32_t projectId, double lat, double lng,
                               const std::string& phoneType);
  /// Session with map id; sets gAppId.
  void CreateSessionWithMapId(int32_t mapId, int32_t poiId, int32_t appId);
  /// Releases gSessionId, blocking the calling thread up to 5000 ms.
  void DestroySessionForOpenMap();
  /// Posts `session` unchanged as a JSON body to the release address; failures are only logged.
  void DestroySession(const std::string& session);
  /// The intrinsics routine, for the caller to start on this object; `call` runs at its end.
  Routine GetCameraIntrinsics(std::function<void()> call);
  /// Starts the intrinsics routine here.
  void GetCameraIntrinsicsRaw(std::function<void()> call);
  /// The error report to the log collector.
  void UploadErrorCode(int32_t errCode, const std::string& errMsg);

  /// The generic posts (form fields, text, bytes); `timeout` in seconds, 0 for none; empty
  /// `contentType` or `accept` set no header; `callback` may be empty.
  Routine WebRequestPost(std::string url, HttpFields form, std::string contentType, std::string accept,
                         Callback callback, int timeout);
  Routine WebRequestPost(std::string url, std::string text, std::string contentType, std::string accept,
                         Callback callback, int timeout);
  Routine WebRequestPost(std::string url, std::vector<uint8_t> bytes, std::string contentType, std::string accept,
                         Callback callback, int timeout);

  /// The lower-case MD5 digest of the values in sorted key order and the salt; logs each pair.
  static std::string MD5ParamsFromMap(const SignParameters& parameters, const std::string& salt);

  /// The library's frame callback: copies the request and posts it; the answer goes back to the
  /// library with its track id.
  static void TrackFrameInServer(const uint8_t* buffer, int32_t trackID, int32_t size);
  /// The library's location callbacks (Android, desktop): copy and post once a session exists.
  static void GetLocationInServer(const uint8_t* buffer, int32_t size);
  static void GetLocationInServer2(const uint8_t* buffer, int32_t size);
  /// Posts a request whose answer is decoded here; returns the previous exchange's record.
  ParsedVPSPbData TrackFrameInServer(std::vector<uint8_t> buffer);
  void GetParsedVPSPBData(const ParsedVPSPbData& parsedVPSData);

  void OnDestroy() override;

  /// A server that has forgotten the session (it answers its uploads 404, as after a restart)
  /// gets the session asked for anew, at most this often: the pause doubles up to the longest
  /// while no upload is answered.
  static constexpr double kFirstRenewalPause = 3;
  static constexpr double kLongestRenewalPause = 30;

  bool mFinishGetCameraIntrinsics = false;
  bool mCreateMapIdSuccess = false;
  std::optional<pel::VPASLocEventHandler> VPASLocEventHandler;
  std::shared_ptr<pel::IVPASInitLocEventHandler> VPASInitLocEventHandler;
  /// The last record of a client-decoded frame upload; its poses point into the library.
  ParsedVPSPbData mParsedVPSData{};

 private:
  bool CreateMapIdSuccess() const { return mCreateMapIdSuccess; }
  bool CreateLocateSessionSuccess() const;
  Routine SessionRoutine(std::string body);
  Routine OpenMapSessionRoutine(int64_t ms, std::string phoneType);
  Routine TrackFrameRoutine(std::vector<uint8_t> request, int32_t trackID);
  Routine LocationRoutine(std::vector<uint8_t> request);
  Routine ClientDecodingRoutine(std::vector<uint8_t> request, std::function<void(const ParsedVPSPbData&)> result);
  void OnMapIdSession(const ServerCallback& answer);
  void OnOpenMapSession(const ServerCallback& answer);
  void OnMapIdLookup(const ServerCallback& answer);
  void OnCameraIntrinsics(const ServerCallback& answer);
  void HandLocationAnswer(const std::string& answer);
  /// After an upload in the session (`status` 0 for no answer): a 404 asks for the session anew,
  /// paced; an answer resets the pace.
  void AfterSessionUpload(int status);
  /// Remembers how the session was asked for, so that it can be asked for again.
  void RememberSession(std::function<void()> ask) { mRenewSession = std::move(ask); }

  std::function<void()> mRenewSession;
  /// By the world's clock.
  double mNextRenewal = 0;
  double mRenewalPause = kFirstRenewalPause;
};

}  // namespace pel
