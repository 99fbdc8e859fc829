// The frame and location uploads of the native library's requests, and the client-decoded
// frame exchange.
#include <cstring>

#include "positioning/engine/ARDebugBAR.h"
#include "engine/core/World.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/client/HttpTaskUtility.h"
#include "positioning/client/ServerAnswer.h"
#include "positioning/client/VPASBundleData.h"
#include "positioning/client/VpasBinding.h"
#include "positioning/engine/VPASNumbers.h"

namespace pel {
namespace {

// Stands between the entries of the map tag text and of the session id text in a desktop location
// answer.
constexpr const char* kSeparator = "#$&";

// The library gives a request up once it is unanswered for its answer time-out (2 s in the
// shipped config.txt) and takes no late answer, so the upload ends there too.
constexpr long kUploadTimeoutMs = 2000;

// A null buffer or a size of zero or less gives an empty vector, so a negative size never reaches
// the pointer arithmetic.
std::vector<uint8_t> Copy(const uint8_t* buffer, int32_t size) {
  return buffer && size > 0 ? std::vector<uint8_t>(buffer, buffer + size) : std::vector<uint8_t>();
}

/// The outcome of an upload: its answer, or none (logged) when it failed, with the HTTP status.
struct Upload {
  std::optional<HttpResponse> answer;
  int status = 0;
};

/// Posts the bytes as protocol buffers.
Routine PostProtobuf(std::string url, std::vector<uint8_t> bytes, std::shared_ptr<Upload> upload) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.body.assign(bytes.begin(), bytes.end());
  request.headers = {{"Content-Type", "application/protobuf"}};
  request.timeoutMs = kUploadTimeoutMs;
  auto arrived = std::make_shared<bool>(false);
  HttpClient::Of(World::Get()).Send(std::move(request), [upload, arrived](const HttpResponse& r) {
    *arrived = true;
    upload->status = r.networkError ? 0 : r.status;
    if (IsFailure(r)) {
      ARDebugBAR::LogError(ErrorText(r));
    } else {
      upload->answer = r;
    }
  });
  WaitUntil done{[arrived] { return *arrived; }};
  co_await done;
}

// Uses the given length and does not look for a terminator; null or a size of zero or less gives
// an empty text.
std::string Text(const char* text, int32_t size) { return text && size > 0 ? std::string(text, size) : ""; }

// Empty pieces are dropped: "A#$&B#$&" gives "A" and "B", and an empty text gives no pieces.
std::vector<std::string> SplitAtSeparator(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // `start` may equal the size after a trailing separator; substr allows that position and returns
  // an empty piece. In "A#$&B#$&" this happens at 8.
  while (start <= text.size()) {
    const size_t at = text.find(kSeparator, start);
    const std::string piece = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
    if (!piece.empty()) pieces.push_back(piece);
    if (at == std::string::npos) break;
    start = at + std::strlen(kSeparator);
  }
  return pieces;
}

// Without a binding the plugin is not called, and the empty list returned makes HandLocationAnswer
// stop before it reads any pose.
VPASResultDataList DecodeThroughBinding(const std::string& answer, int32_t trackID) {
  if (CurrentVpasBinding() == VpasBinding::None) return VPASResultDataList{};
  return pb_decode(reinterpret_cast<const uint8_t*>(answer.data()), trackID, static_cast<int32_t>(answer.size()));
}

}  // namespace

void HttpTaskUtility::TrackFrameInServer(const uint8_t* buffer, int32_t trackID, int32_t size) {
  ARDebugBAR::Log(" ----> trackFrameInServer " + std::to_string(trackID) + ":" + std::to_string(size));
  std::vector<uint8_t> copy = Copy(buffer, size);
  if (HttpTaskUtility* client = Instance()) client->StartRoutine(client->TrackFrameRoutine(std::move(copy), trackID));
}

void HttpTaskUtility::GetLocationInServer(const uint8_t* buffer, int32_t size) {
  ARDebugBAR::Log(" ----> GetLocationInServer " + std::to_string(size));
  std::vector<uint8_t> copy = Copy(buffer, size);
  if (HttpTaskUtility* client = Instance()) client->StartRoutine(client->LocationRoutine(std::move(copy)));
}

void HttpTaskUtility::GetLocationInServer2(const uint8_t* buffer, int32_t size) {
  ARDebugBAR::Log(" ----> GetLocationInServer2 " + std::to_string(size));
  std::vector<uint8_t> copy = Copy(buffer, size);
  if (HttpTaskUtility* client = Instance()) client->StartRoutine(client->LocationRoutine(std::move(copy)));
}

Routine HttpTaskUtility::TrackFrameRoutine(std::vector<uint8_t> request, int32_t trackID) {
  const std::string url = GlobalDataBundles::gVpasTrackFrameUrl;
  auto upload = std::make_shared<Upload>();
  Routine post = PostProtobuf(url, std::move(request), upload);
  ARDebugBAR::Log("GlobalDataBundles.VpasTrackFrameUrl = " + url + ";trackID = " + std::to_string(trackID));
  co_await post;
  AfterSessionUpload(upload->status);
  if (!upload->answer) co_return;
  const HttpResponse& response = *upload->answer;
  ARDebugBAR::Log("trackFrame server return Header = " + HeaderLines(response));
  ARDebugBAR::Log("trackFrame data length = " + std::to_string(response.body.size()) +
             " get pbbuffer from server = " + response.text());
  DecodeThroughBinding(response.body, trackID);
  ARDebugBAR::Log("Form upload complete!");
}

Routine HttpTaskUtility::LocationRoutine(std::vector<uint8_t> request) {
  WaitUntil session{[this] { return CreateLocateSessionSuccess(); }};
  co_await session;
  ARDebugBAR::Log("GetLocationData");
  const std::string url = GlobalDataBundles::gVpasGetLocationUrl;
  auto upload = std::make_shared<Upload>();
  Routine post = PostProtobuf(url, std::move(request), upload);
  ARDebugBAR::Log("GlobalDataBundles.VpasGetLocationUrl = " + url);
  co_await post;
  AfterSessionUpload(upload->status);
  if (!upload->answer) co_return;
  const HttpResponse& response = *upload->answer;
  ARDebugBAR::Log("GetLocationData server return Header = " + HeaderLines(response));
  ARDebugBAR::Log("GetLocationData data length = " + std::to_string(response.body.size()) +
             " get pbbuffer from server = " + response.text());
  HandLocationAnswer(response.body);
  ARDebugBAR::Log("GetLocationData Form upload complete!");
}

void HttpTaskUtility::HandLocationAnswer(const std::string& answer) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(answer.data());
  const auto length = static_cast<int32_t>(answer.size());
  VPASLocationDataList maps{};
  std::vector<std::string> mapTags;
  if (CurrentVpasBinding() == VpasBinding::Android) get_location_data(bytes, length);
  if (CurrentVpasBinding() == VpasBinding::Desktop) {
    maps = get_location_data2(bytes, length);
    const std::string tags = Text(maps.MapTag, maps.MapTagSize), sessions = Text(maps.SessionId, maps.SessionIdSize);
    ARDebugBAR::Log("vPASLocationDataList size = " + std::to_string(maps.Num) + ":" + tags + ":" + sessions + ":" +
               std::to_string(maps.MapTagSize));
    mapTags = SplitAtSeparator(tags);
    for (std::string& id : SplitAtSeparator(sessions)) GlobalDataBundles::gAllLocMapSessionIds.push_back(std::move(id));
  }
  if (maps.Num >= 2 && VPASInitLocEventHandler) VPASInitLocEventHandler->OnGetMultiMap(mapTags);

  const VPASResultDataList results = DecodeThroughBinding(answer, 1);
  if (results.Num <= 0 || !results.Pose || !results.Status) return;
  const std::vector<int32_t> statuses(results.Status, results.Status + results.Num);
  const std::vector<float> poses(results.Pose, results.Pose + static_cast<size_t>(results.Num) * 12);
  ARDebugBAR::LogError("vPASResultDataList size = " + std::to_string(results.Num));
  const std::string tag = Text(results.MapTag, results.MapTagSize);
  ARDebugBAR::Log("Get MapTag = " + tag + ":" + std::to_string(results.MapTagSize));
  const Mat4& y = GlobalDataBundles::gInvertYM;
  for (int i = 0; i < results.Num; ++i) {
    const float* p = poses.data() + 12 * i;
    ARDebugBAR::LogError("vPASResultDataList vpasStatus " + std::to_string(i) + ":" + std::to_string(statuses[i]));
    std::string values;
    for (int v = 0; v < 12; ++v) values += ":" + VPASNumber(p[v]);
    ARDebugBAR::LogError("vPASResultDataList vpasPose " + std::to_string(i) + values);
    const Mat4 r(Vec4(p[0], p[1], p[2], 0), Vec4(p[3], p[4], p[5], 0), Vec4(p[6], p[7], p[8], 0), Vec4(0, 0, 0, 1));
    const Vec4 t(p[9], p[10], p[11], 0);
    if (!VPASLocEventHandler) continue;
    if (statuses[i] == 1) {
      GlobalDataBundles::gVPASState.LocateState = TRACKINGSTATUS::LOCATESUCCESS;
      if (VPASLocEventHandler->OnVPASLocSuccess) VPASLocEventHandler->OnVPASLocSuccess(y * r * y, y * t);
    } else {
      GlobalDataBundles::gVPASState.LocateState = TRACKINGSTATUS::LOCATEFAILED;
      if (VPASLocEventHandler->OnVPASLocFailed) VPASLocEventHandler->OnVPASLocFailed();
    }
  }
}

ParsedVPSPbData HttpTaskUtility::TrackFrameInServer(std::vector<uint8_t> buffer) {
  StartRoutine(ClientDecodingRoutine(std::move(buffer), [this](const ParsedVPSPbData& p) { GetParsedVPSPBData(p); }));
  // The answer arrives later through GetParsedVPSPBData, so this is the record stored so far;
  // before the first answer it is the zero-initialized one.
  return mParsedVPSData;
}

void HttpTaskUtility::GetParsedVPSPBData(const ParsedVPSPbData& parsedVPSData) { mParsedVPSData = parsedVPSData; }

Routine HttpTaskUtility::ClientDecodingRoutine(std::vector<uint8_t> request,
                                               std::function<void(const ParsedVPSPbData&)> result) {
  ARDebugBAR::Log("run trackFrame2");
  auto upload = std::make_shared<Upload>();
  Routine post = PostProtobuf(GlobalDataBundles::gVpasTrackFrameUrl, std::move(request), upload);
  co_await post;
  AfterSessionUpload(upload->status);
  if (!upload->answer) co_return;
  const HttpResponse& response = *upload->answer;
  ARDebugBAR::Log("trackFrame server return Header = " + HeaderLines(response));
  VPASBundleData* decoder = VPASBundleData::Instance();
  if (!decoder) co_return;
  const ParsedVPSPbData parsed = decoder->PBDecode(reinterpret_cast<const uint8_t*>(response.body.data()),
                                                   static_cast<int32_t>(response.body.size()));
  if (result) result(parsed);
  ARDebugBAR::Log("Form upload complete!");
}

}  // namespace pel
