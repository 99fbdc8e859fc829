/*
 * Posts requests to the positioning server and turns the answers into ServerCallback records. The
 * WebRequestPost overloads differ only in how they form the body; PostRequest then builds the
 * request, and Post sends it, waits as a routine and hands the outcome to the callback. Signed
 * calls digest their parameters through MD5ParamsFromMap and add the upper-case result to what
 * they send. The camera intrinsics end up in GlobalDataBundles, with mFinishGetCameraIntrinsics
 * linking the answer's handler to the waiting routine. The session release on destruction bypasses
 * the routines and blocks instead.
 */
#include "positioning/client/HttpTaskUtility.h"

#include <charconv>
#include <sstream>

#include "positioning/engine/ARDebugBAR.h"
#include "engine/core/World.h"
#include "positioning/client/ARConfigKey.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/client/HttpConstants.h"
#include "positioning/client/ServerAnswer.h"
#include "positioning/client/VpasBinding.h"

namespace pel {
namespace {

// Both limits are five seconds but in different units: PostRequest multiplies its time-out by
// 1000, while SendBlocking takes milliseconds as they are.
constexpr int kRequestTimeoutSeconds = 5;
constexpr long kReleaseTimeoutMs = 5000;

// Sends one request and suspends until its answer is stored, then reports through `callback`, on
// failure as well as on success. The parameters are taken by value because they must outlive the
// caller's statement while the coroutine is suspended.
Routine Post(HttpRequest request, bool withBytes, HttpTaskUtility::Callback callback) {
  // Copied before the request is moved into Send, since the failure log still needs it.
  const std::string url = request.url;
  // Shared by the routine and the client's handler, so the handler can still write its answer if
  // the routine has been dropped in the meantime. The empty optional means that nothing has
  // arrived yet.
  auto answer = std::make_shared<std::optional<HttpResponse>>();
  HttpClient::Of(World::Get()).Send(std::move(request), [answer](const HttpResponse& r) { *answer = r; });
  WaitUntil arrived{[answer] { return answer->has_value(); }};
  co_await arrived;
  // Refers into the shared answer, which this routine keeps alive to its end.
  const HttpResponse& response = **answer;
  ServerCallback result;
  if (IsFailure(response)) {
    ARDebugBAR::Log("request error: " + url);
    // On failure Content carries the error text instead of a body, so a callback has to check
    // CallbackType before it parses Content.
    result = {ServerCallbackType::Failed, ErrorText(response), {}};
  } else {
    ARDebugBAR::Log("request success");
    result.Content = response.text();
    // Raw bytes are copied only for the byte overload; the form and text posts leave Data empty
    // and use Content.
    if (withBytes) result.Data.assign(response.body.begin(), response.body.end());
  }
  if (callback) callback(result);
}

HttpRequest PostRequest(std::string url, std::string body, const std::string& contentType, const std::string& accept,
                        int timeout) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.body = std::move(body);
  // Seconds become milliseconds, 5 giving 5000; zero and negative values both become 0.
  request.timeoutMs = timeout > 0 ? timeout * 1000L : 0;
  if (!contentType.empty()) request.headers.push_back({"Content-Type", contentType});
  if (!accept.empty()) request.headers.push_back({"Accept", accept});
  return request;
}

/// fx, cx, fy, cy from "data" -> "camera"; nullopt (logged) with fewer than six numbers.
std::optional<std::vector<float>> CameraValues(const std::string& camera) {
  std::vector<float> values;
  std::stringstream in(camera);
  std::string piece;
  while (std::getline(in, piece, ',')) {
    // Only spaces are trimmed, so a tab or line break around a number makes it invalid. A piece
    // without any other character has no first position, and the test below keeps npos out of
    // substr, which would throw.
    const size_t first = piece.find_first_not_of(' '), last = piece.find_last_not_of(' ');
    const std::string number = first == std::string::npos ? "" : piece.substr(first, last - first + 1);
    float value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // One bad piece rejects the whole text, even behind the sixth value. "1200,,640" fails on its
    // empty middle piece, but a comma at the very end adds no piece and passes.
    if (number.empty() || error != std::errc() || end != number.data() + number.size()) {
      ARDebugBAR::LogError("CaptureCameraIntrinsics: \"" + piece + "\" is not a number");
      return std::nullopt;
    }
    values.push_back(value);
  }
  // The caller reads up to index 5, hence the minimum of six; further values are returned too.
  if (values.size() < 6) {
    ARDebugBAR::LogError("CaptureCameraIntrinsics: the camera text has fewer than six values");
    return std::nullopt;
  }
  return values;
}

}  // namespace

Routine HttpTaskUtility::WebRequestPost(std::string url, HttpFields form, std::string contentType, std::string accept,
                                        Callback callback, int timeout) {
  // The form encoding's own content type when none is given.
  if (contentType.empty()) contentType = "application/x-www-form-urlencoded";
  return Post(PostRequest(std::move(url), FormEncode(form), contentType, accept, timeout), false, std::move(callback));
}

Routine HttpTaskUtility::WebRequestPost(std::string url, std::string text, std::string contentType, std::string accept,
                                        Callback callback, int timeout) {
  return Post(PostRequest(std::move(url), std::move(text), contentType, accept, timeout), false, std::move(callback));
}

// The body string is built from the byte range and not from a C string, so zero bytes survive.
// This is the overload whose callback also receives the answer as raw bytes in Data.
Routine HttpTaskUtility::WebRequestPost(std::string url, std::vector<uint8_t> bytes, std::string contentType,
                                        std::string accept, Callback callback, int timeout) {
  return Post(PostRequest(std::move(url), std::string(bytes.begin(), bytes.end()), contentType, accept, timeout), true,
              std::move(callback));
}

// The log shows the parameters but not the salt. Callers pass the digest through UpperSign before
// sending it.
std::string HttpTaskUtility::MD5ParamsFromMap(const SignParameters& parameters, const std::string& salt) {
  for (const auto& [key, value] : parameters) ARDebugBAR::Log("request map: " + key + ":" + SignText(value));
  return SignatureDigest(parameters, salt);
}

void HttpTaskUtility::DestroySessionForOpenMap() {
  // Read once, because the signature and the body must carry the same timestamp.
  const int64_t ms = GlobalDataBundles::GetTimeStamp(false);
  SignParameters signed_{{ARConfigKey::gArVpsSessionId, GlobalDataBundles::gSessionId}, {ARConfigKey::gArVpsTimestamp, ms}};
  if (GlobalDataBundles::gAppId != -1) signed_[HttpConstants::gHttpAppId] = int64_t{GlobalDataBundles::gAppId};
  const std::string sign = UpperSign(MD5ParamsFromMap(signed_, ARConfigKey::gArVpsSaltFigure()));
  ARDebugBAR::Log("Destroy session: DestroySessionThread");
  const std::string body = SignedJson({{ARConfigKey::gArVpsSessionId, GlobalDataBundles::gSessionId},
                                       {HttpConstants::gHttpAppId, 0},
                                       {ARConfigKey::gArVpsTimestamp, ms}},
                                      sign);
  ARDebugBAR::Log("Destroy session url: " + GlobalDataBundles::gVpasDestroySessionUrl);
  ARDebugBAR::Log("Destroy session json: " + body);
  HttpRequest request =
      PostRequest(GlobalDataBundles::gVpasDestroySessionUrl, body, "application/json", "application/json", 0);
  ARDebugBAR::Log("Destroy session config");
  ARDebugBAR::Log("Destroy session response");
  // Blocking here means the release has been answered or has timed out before OnDestroy returns.
  // The request was built with time-out 0, so the limit is the one passed in this call.
  const HttpResponse response = HttpClient::SendBlocking(std::move(request), kReleaseTimeoutMs);
  // Only a transport failure counts as an error here; an answer with an HTTP error status is
  // logged below like any other.
  if (response.networkError) {
    ARDebugBAR::LogError("Destroy session failed: " + response.error);
    return;
  }
  ARDebugBAR::Log("Destroy session get response");
  ARDebugBAR::Log("Destroy session: DestroySessionToServerForOpenMap = " + response.text());
}

// Returns at once, unlike DestroySessionForOpenMap, and adds no signature: the caller supplies the
// finished JSON. gSessionId is left as it is.
void HttpTaskUtility::DestroySession(const std::string& session) {
  StartRoutine(WebRequestPost(GlobalDataBundles::gVpasDestroySessionUrl, session, "application/json",
                              "application/json",
                              [](const ServerCallback& answer) {
                                if (answer.CallbackType == ServerCallbackType::Failed) {
                                  ARDebugBAR::LogError("DestroySession: " + answer.Content);
                                }
                              },
                              0));
}

Routine HttpTaskUtility::GetCameraIntrinsics(std::function<void()> call) {
  // One reading serves both the signature and the body, which would otherwise disagree on the
  // timestamp.
  const int64_t ms = GlobalDataBundles::GetTimeStamp(false);
  const std::string sign = UpperSign(MD5ParamsFromMap(
      {{ARConfigKey::gPhoneType, GlobalDataBundles::gPhoneType}, {ARConfigKey::gArVpsTimestamp, ms}},
      ARConfigKey::gArVpsSaltFigure()));
  const std::string body =
      SignedJson({{ARConfigKey::gPhoneType, GlobalDataBundles::gPhoneType}, {ARConfigKey::gArVpsTimestamp, ms}}, sign);
  ARDebugBAR::Log("jsonStrForCameraIntinsics = " + body);
  // With custom intrinsics or the desktop binding nothing is requested, and gCameraIntrinsics
  // keeps its present values.
  const bool skip = GlobalDataBundles::gUseCustomCameraIntrinsics || CurrentVpasBinding() == VpasBinding::Desktop;
  if (skip) {
    // Set by hand because no answer will arrive to do it, and the wait below depends on it.
    mFinishGetCameraIntrinsics = true;
  } else {
    StartRoutine(WebRequestPost(GlobalDataBundles::gVpasGetCameraIntrinsicsUrl, body, "application/json",
                                "application/json", [this](const ServerCallback& a) { OnCameraIntrinsics(a); },
                                kRequestTimeoutSeconds));
  }
  ARDebugBAR::Log(std::string("jsonStrForCameraIntinsics = ") + (mFinishGetCameraIntrinsics ? "True" : "False"));
  // OnCameraIntrinsics sets the flag from the nested request's callback, so `call` runs after the
  // new values are in place.
  WaitUntil finished{[this] { return mFinishGetCameraIntrinsics; }};
  co_await finished;
  if (call) call();
}

void HttpTaskUtility::OnCameraIntrinsics(const ServerCallback& answer) {
  if (answer.CallbackType == ServerCallbackType::Failed) {
    ARDebugBAR::LogError(answer.Content);
    // A failed request also ends the wait, so the caller goes on with the intrinsics it already
    // had.
    mFinishGetCameraIntrinsics = true;
    return;
  }
  ARDebugBAR::Log("CaptureCameraIntrinsics = " + answer.Content);
  std::string error;
  std::optional<JsonValue> root = JsonValue::Parse(answer.Content, &error);
  if (!root) {
    ARDebugBAR::LogError("CaptureCameraIntrinsics: the answer is not JSON: " + error);
    return;
  }
  // An answer without "data" changes nothing in the matrix but still counts as finished.
  if (const JsonValue* data = root->Find("data")) {
    const JsonValue* camera = data->Find("camera");
    if (!camera || camera->kind() != JsonValue::Kind::String) {
      ARDebugBAR::LogError("CaptureCameraIntrinsics: the answer has no \"data\" -> \"camera\" text");
      return;
    }
    std::optional<std::vector<float>> values = CameraValues(camera->asString());
    if (!values) return;
    auto& k = GlobalDataBundles::gCameraIntrinsics;
    // The text holds K row by row, so its indices match those of the array:
    // "1200,0,640,0,1200,360" gives fx 1200, cx 640, fy 1200 and cy 360. The remaining entries are
    // not written.
    k[0] = (*values)[0], k[2] = (*values)[2], k[4] = (*values)[4], k[5] = (*values)[5];
  }
  mFinishGetCameraIntrinsics = true;
}

void HttpTaskUtility::GetCameraIntrinsicsRaw(std::function<void()> call) { StartRoutine(GetCameraIntrinsics(std::move(call))); }

void HttpTaskUtility::UploadErrorCode(int32_t errCode, const std::string& errMsg) {
  const auto s = static_cast<int32_t>(GlobalDataBundles::GetTimeStamp(true));
  // The numbers are turned into text once, so the signed values and the form fields are the same
  // strings.
  const std::string code = std::to_string(errCode), time = std::to_string(s);
  const std::string sign = UpperSign(MD5ParamsFromMap(
      {{"err_code", code}, {"err_msg", errMsg}, {"fr", "Unity_Open"}, {"timestamp", time}}, ARConfigKey::gArVpsSaltFigure()));
  ARDebugBAR::Log("sign: " + sign);
  // Holds the four signed fields plus the signature itself; a field added to only one of the two
  // lists would make them disagree.
  HttpFields form = {{"fr", "Unity_Open"}, {"timestamp", time}, {"err_code", code}, {"err_msg", errMsg}, {"sign", sign}};
  StartRoutine(WebRequestPost(GlobalDataBundles::gVpasUploadErrorCodeUrl, std::move(form),
                              "application/x-www-form-urlencoded", "",
                              [](const ServerCallback& answer) {
                                if (answer.CallbackType == ServerCallbackType::Failed) {
                                  // A failed report is only logged and not reported in turn, which
                                  // would start another upload for each failure.
                                  ARDebugBAR::LogError("upload error code error: " + answer.Content);
                                } else {
                                  ARDebugBAR::Log("upload error code successful: " + answer.Content);
                                }
                              },
                              kRequestTimeoutSeconds));
}

void HttpTaskUtility::OnDestroy() {
  // This override hides the base version, so its log line appears only through this explicit call.
  // The release that follows can hold up destruction for as long as kReleaseTimeoutMs.
  ARSingleton<HttpTaskUtility>::OnDestroy();
  DestroySessionForOpenMap();
}

}  // namespace pel
