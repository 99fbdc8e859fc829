// The session calls of the positioning server client.
#include <algorithm>

#include "positioning/engine/ARDebugBAR.h"
#include "engine/core/World.h"
#include "positioning/client/ARConfigKey.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/client/HttpConstants.h"
#include "positioning/client/HttpTaskUtility.h"
#include "positioning/client/ServerAnswer.h"

namespace pel {
namespace {

// In seconds. The map-id lookup and both map-based session posts use it, while SessionRoutine
// passes 0 and so sets no limit.
constexpr int kRequestTimeoutSeconds = 5;

using Members = std::vector<std::pair<std::string, JsonValue>>;

const std::string& Salt() { return ARConfigKey::gArVpsSaltFigure(); }

/// The session id of a session answer; nullopt (logged) when it has none.
std::optional<std::string> SessionIdOf(const std::string& answer) {
  std::optional<JsonValue> id = DataMember(answer, ARConfigKey::gArVpsSessionId, "session");
  if (id && id->kind() != JsonValue::Kind::String) {
    ARDebugBAR::LogError("session: \"data\" -> \"session_id\" is not a string");
    return std::nullopt;
  }
  if (!id) return std::nullopt;
  return id->asString();
}

void LogSession(const std::string& id, const char* numberedLine) {
  if (numberedLine) ARDebugBAR::Log(numberedLine + id);
  ARDebugBAR::Log("Form upload complete!");
  ARDebugBAR::Log("session length = ----> " + std::to_string(id.size()));
}

}  // namespace

// The condition LocationRoutine waits on. The flag is global, so a session made by any of the
// three session paths lets waiting location uploads go on.
bool HttpTaskUtility::CreateLocateSessionSuccess() const { return GlobalDataBundles::gIfCreateSessionSuccess; }

void HttpTaskUtility::CreateSession(int32_t arkey, double lat, double lng) {
  RememberSession([this, arkey, lat, lng] { CreateSession(arkey, lat, lng); });
  const int64_t ms = GlobalDataBundles::GetTimeStamp(false);
  const std::string sign = UpperSign(MD5ParamsFromMap({{HttpConstants::gHttpAppId, int64_t{6}},
                                                       {ARConfigKey::gArKey, int64_t{arkey}},
                                                       {ARConfigKey::gArVpsGpsLat, lat},
                                                       {ARConfigKey::gArVpsGpsLng, lng},
                                                       {ARConfigKey::gArVpsTimestamp, ms}},
                                                      Salt()));
  StartRoutine(SessionRoutine(SignedJson(Members{{HttpConstants::gHttpAppId, 6},
                                                 {ARConfigKey::gArKey, arkey},
                                                 {ARConfigKey::gArVpsGpsLat, lat},
                                                 {ARConfigKey::gArVpsGpsLng, lng},
                                                 {ARConfigKey::gArVpsTimestamp, ms}},
                                         sign)));
}

void HttpTaskUtility::CreateSession(const std::string& phoneType, double lat, double lng) {
  RememberSession([this, phoneType, lat, lng] { CreateSession(phoneType, lat, lng); });
  const int64_t ms = GlobalDataBundles::GetTimeStamp(false);
  const std::string sign = UpperSign(MD5ParamsFromMap({{ARConfigKey::gPhoneType, phoneType},
                                                       {ARConfigKey::gArVpsGpsLat, lat},
                                                       {ARConfigKey::gArVpsGpsLng, lng},
                                                       {ARConfigKey::gArVpsTimestamp, ms}},
                                                      Salt()));
  StartRoutine(SessionRoutine(SignedJson(Members{{ARConfigKey::gPhoneType, phoneType},
                                                 {ARConfigKey::gArVpsGpsLat, lat},
                                                 {ARConfigKey::gArVpsGpsLng, lng},
                                                 {ARConfigKey::gArVpsTimestamp, ms}},
                                         sign)));
}

Routine HttpTaskUtility::SessionRoutine(std::string body) {
  auto answer = std::make_shared<std::optional<ServerCallback>>();
  Routine post = WebRequestPost(GlobalDataBundles::gVpasCreateSessionUrl, std::move(body), "application/json",
                                "application/json", [answer](const ServerCallback& a) { *answer = a; }, 0);
  co_await post;
  if (!answer->has_value()) co_return;
  if ((*answer)->CallbackType == ServerCallbackType::Failed) {
    ARDebugBAR::LogError("--------------------- errororororororo");
    ARDebugBAR::LogError((*answer)->Content);
    co_return;
  }
  ARDebugBAR::Log((*answer)->Content);
  std::optional<std::string> id = SessionIdOf((*answer)->Content);
  if (!id) co_return;
  GlobalDataBundles::gSessionId = *id;
  LogSession(*id, nullptr);
  HandSessionToLibrary(*id, false);
  GlobalDataBundles::gIfCreateSessionSuccess = true;
}

void HttpTaskUtility::AfterSessionUpload(int status) {
  const double now = World::Get().time().time();
  if (status >= 200 && status < 300) mRenewalPause = kFirstRenewalPause;
  if (status != 404 || !mRenewSession || now < mNextRenewal) return;
  ARDebugBAR::LogError("the positioning server does not know the session " + GlobalDataBundles::gSessionId +
                  "; asking for a new one");
  mNextRenewal = now + mRenewalPause;
  mRenewalPause = std::min(mRenewalPause * 2, kLongestRenewalPause);
  // The call remembers itself anew, which replaces mRenewSession: a copy keeps the running one
  // and what it holds (the phone type its call reads) alive until it returns.
  const std::function<void()> renew = mRenewSession;
  renew();
}

void HttpTaskUtility::CreateSessionWithMapId(int32_t mapId, int32_t poiId, int32_t appId) {
  RememberSession([this, mapId, poiId, appId] { CreateSessionWithMapId(mapId, poiId, appId); });
  const int64_t ms = GlobalDataBundles::GetTimeStamp(false);
  const std::string sign = UpperSign(MD5ParamsFromMap({{HttpConstants::gHttpAppId, int64_t{appId}},
                                                       {ARConfigKey::gMapId, int64_t{mapId}},
                                                       {ARConfigKey::gPoiId, int64_t{poiId}},
                                                       {ARConfigKey::gArVpsTimestamp, ms}},
                                                      Salt()));
  const std::string body = SignedJson(Members{{HttpConstants::gHttpAppId, appId},
                                              {ARConfigKey::gMapId, mapId},
                                              {ARConfigKey::gPoiId, poiId},
                                              {ARConfigKey::gArVpsTimestamp, ms}},
                                      sign);
  GlobalDataBundles::gAppId = appId;
  StartRoutine(WebRequestPost(GlobalDataBundles::gVpasCreateSessionUrl, body, "application/json", "application/json",
                              [this](const ServerCallback& a) { OnMapIdSession(a); }, kRequestTimeoutSeconds));
}

void HttpTaskUtility::OnMapIdSession(const ServerCallback& answer) {
  auto noSession = [this] {
    GlobalDataBundles::gVPASState.Session = TRACKINGSTATUS::NOSESSION;
    GlobalDataBundles::gIfCreateSessionSuccess = false;
    UploadErrorCode(static_cast<int32_t>(TRACKINGSTATUS::NOSESSION), "NOSESSION");
  };
  if (answer.CallbackType == ServerCallbackType::Failed) {
    ARDebugBAR::LogError("--------------------- errororororororo");
    ARDebugBAR::LogError(answer.Content);
    noSession();
    return;
  }
  ARDebugBAR::Log("call back content: " + answer.Content);
  std::optional<std::string> id = SessionIdOf(answer.Content);
  if (!id) return;
  GlobalDataBundles::gSessionId = *id;
  LogSession(*id, "11 SESSIONID = ");
  if (id->empty()) {
    noSession();
    return;
  }
  HandSessionToLibrary(*id, true);
  GlobalDataBundles::gVPASState.Session = TRACKINGSTATUS::GETSESSION;
  GlobalDataBundles::gIfCreateSessionSuccess = true;
}

void HttpTaskUtility::CreateSessionForOpenMap(int32_t resourceDataId, int32_t projectId, double lat, double lng,
                                              const std::string& phoneType) {
  RememberSession([=, this] { CreateSessionForOpenMap(resourceDataId, projectId, lat, lng, phoneType); });
  const int64_t ms = GlobalDataBundles::GetTimeStamp(false);
  const int64_t s = GlobalDataBundles::GetTimeStamp(true);
  ARDebugBAR::LogError("GenMD5StringForMapId " + std::to_string(resourceDataId) + ":" + std::to_string(projectId));
  const std::string sign = UpperSign(MD5ParamsFromMap({{ARConfigKey::gProjectId, int64_t{projectId}},
                                                       {ARConfigKey::gResourceDataId, int64_t{resourceDataId}},
                                                       {ARConfigKey::gArVpsTimestamp, s}},
                                                      ARConfigKey::gArPoiIdSaltFigure()));
  ARDebugBAR::Log("final md5Str = " + sign);
  ARDebugBAR::LogError("MAPID URL = " + GlobalDataBundles::gVpasGenMapIdUrl);
  HttpFields form = {{ARConfigKey::gResourceDataId, std::to_string(resourceDataId)},
                     {ARConfigKey::gProjectId, std::to_string(projectId)},
                     {ARConfigKey::gArVpsTimestamp, std::to_string(s)},
                     {ARConfigKey::gArVpsSign, sign}};
  StartRoutine(WebRequestPost(GlobalDataBundles::gVpasGenMapIdUrl, std::move(form), "", "",
                              [this](const ServerCallback& a) { OnMapIdLookup(a); }, kRequestTimeoutSeconds));
  StartRoutine(OpenMapSessionRoutine(ms, phoneType));
}

void HttpTaskUtility::OnMapIdLookup(const ServerCallback& answer) {
  if (answer.CallbackType == ServerCallbackType::Failed) {
    ARDebugBAR::LogError(answer.Content);
    GlobalDataBundles::gVPASState.MapId = TRACKINGSTATUS::NOMAPID;
    UploadErrorCode(static_cast<int32_t>(TRACKINGSTATUS::NOMAPID), "NOMAPID");
    return;
  }
  ARDebugBAR::Log("GetMapIdFromServer result = " + answer.Content);
  std::optional<JsonValue> mapId = DataMember(answer.Content, ARConfigKey::gPoiId, "GetMapIdFromServer");
  if (!mapId) return;
  if (mapId->kind() != JsonValue::Kind::Integer || mapId->asInteger() < INT32_MIN || mapId->asInteger() > INT32_MAX) {
    ARDebugBAR::LogError("GetMapIdFromServer: \"data\" -> \"poi_id\" is not a 32-bit integer");
    return;
  }
  GlobalDataBundles::gMapId = static_cast<int32_t>(mapId->asInteger());
  mCreateMapIdSuccess = true;
  GlobalDataBundles::gVPASState.MapId = TRACKINGSTATUS::GETMAPID;
}

Routine HttpTaskUtility::OpenMapSessionRoutine(int64_t ms, std::string phoneType) {
  WaitUntil lookedUp{[this] { return CreateMapIdSuccess(); }};
  co_await lookedUp;
  const int64_t mapId = GlobalDataBundles::gMapId;
  const std::string sign = UpperSign(MD5ParamsFromMap(
      {{ARConfigKey::gPhoneType, phoneType}, {ARConfigKey::gPoiId, mapId}, {ARConfigKey::gArVpsTimestamp, ms}}, Salt()));
  ARDebugBAR::LogError("CreateSessionURL = " + GlobalDataBundles::gVpasCreateSessionUrl);
  const std::string body = SignedJson(
      Members{{ARConfigKey::gPoiId, mapId}, {ARConfigKey::gPhoneType, phoneType}, {ARConfigKey::gArVpsTimestamp, ms}},
      sign);
  Routine post = WebRequestPost(GlobalDataBundles::gVpasCreateSessionUrl, body, "application/json", "application/json",
                                [this](const ServerCallback& a) { OnOpenMapSession(a); }, kRequestTimeoutSeconds);
  co_await post;
}

void HttpTaskUtility::OnOpenMapSession(const ServerCallback& answer) {
  if (answer.CallbackType == ServerCallbackType::Failed) {
    ARDebugBAR::LogError(answer.Content);
    GlobalDataBundles::gVPASState.Session = TRACKINGSTATUS::NOSESSION;
    UploadErrorCode(static_cast<int32_t>(TRACKINGSTATUS::NOSESSION), "NOSESSION");
    return;
  }
  ARDebugBAR::Log("callback content: " + answer.Content);
  std::optional<std::string> id = SessionIdOf(answer.Content);
  if (!id) return;
  GlobalDataBundles::gSessionId = *id;
  LogSession(*id, "11 SESSIONID = ");
  HandSessionToLibrary(*id, false);
  GlobalDataBundles::gVPASState.Session = TRACKINGSTATUS::GETSESSION;
  GlobalDataBundles::gIfCreateSessionSuccess = true;
}

}  // namespace pel
