// The session calls against the server stand-in: what it received, and what the client kept.
#include <chrono>

#include "core/PelorinSettings.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/client/HttpTaskUtility.h"
#include "positioning/client/RequestSignature.h"
#include "tests/positioning/client/PositioningFixture.h"
#include "tests/support/Loopback.h"

namespace pel::test {
namespace {

using G = GlobalDataBundles;

// Looks the salt up on each call, so it follows settings that a test has replaced.
const std::string& Salt() { return PelorinSettings::Current().arVpsSaltFigure; }

// Wall-clock time since the Unix epoch, comparable with the timestamps the client puts in its
// requests.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(PositioningSaltsTest, TheModuleAndTheStandInShareTheirDefaultSalts) {
  const vps_server::VpsOptions server;
  const PelorinSettings module;
  EXPECT_EQ(module.arVpsSaltFigure, server.salt);
  EXPECT_EQ(module.arPoiIdSaltFigure, server.mapIdSalt);
  EXPECT_EQ(module.arVpsSaltFigure.size(), 36u);
  EXPECT_EQ(module.arPoiIdSaltFigure.size(), 32u);
}

// Follows one session from creation to release and recomputes both signatures from what the server
// received.
TEST_F(PositioningTest, TheMapIdSessionIsSignedOpenedAndReleased) {
  VpsPeer& peer = StartPeer();
  UsePeer(peer);
  HttpTaskUtility::Instance()->CreateSessionWithMapId(12, 34, 0);
  ASSERT_TRUE(RunUntil([] { return G::gIfCreateSessionSuccess; }));

  const auto created = peer.At("/ar-vps-ui/createsession");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].status, 200);
  EXPECT_EQ(created[0].contentType, "application/json");
  EXPECT_EQ(created[0].accept, "application/json");
  const JsonValue body = ParseBody(created[0].body);
  // Compares names in order, so a reordered body fails too. The signature has an order of its own:
  // the release below sends `session_id` before `app_id` but signs `app_id` first.
  EXPECT_EQ(MemberNames(body), (std::vector<std::string>{"app_id", "map_id", "poi_id", "timestamp", "sign"}));
  // The client chooses the time, so it is read back from the body and reused to compute the
  // expected signature.
  const int64_t ms = body.Find("timestamp")->asInteger();
  EXPECT_NEAR(static_cast<double>(ms), static_cast<double>(NowMs()), 10000.0) << "milliseconds";
  EXPECT_EQ(body.Find("sign")->asString(),
            RequestSign({{"app_id", int64_t{0}}, {"map_id", int64_t{12}}, {"poi_id", int64_t{34}}, {"timestamp", ms}}, Salt()));
  // An empty salt lays the signed text bare: the values 0, 12 and 34 are joined without names or
  // separators, giving "01234" followed by the time.
  EXPECT_EQ(SignatureInput({{"app_id", int64_t{0}}, {"map_id", int64_t{12}}, {"poi_id", int64_t{34}}, {"timestamp", ms}}, ""),
            "01234" + std::to_string(ms));

  EXPECT_EQ(G::gAppId, 0);
  EXPECT_EQ(G::gVPASState.Session, TRACKINGSTATUS::GETSESSION);
  ASSERT_EQ(G::gSessionId.size(), 32u);

  // The release blocks until it is done, so the peer can be asked at once without ticking the
  // world.
  HttpTaskUtility::Instance()->DestroySessionForOpenMap();
  const auto released = peer.At("/ar-vps-ui/sessiondestory");
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].status, 200) << "signed with app id 0, and the session was open";
  const JsonValue release = ParseBody(released[0].body);
  EXPECT_EQ(MemberNames(release), (std::vector<std::string>{"session_id", "app_id", "timestamp", "sign"}));
  EXPECT_EQ(release.Find("session_id")->asString(), G::gSessionId);
  EXPECT_EQ(release.Find("app_id")->asInteger(), 0);
  EXPECT_EQ(release.Find("sign")->asString(),
            RequestSign({{"app_id", int64_t{0}}, {"session_id", G::gSessionId},
                         {"timestamp", release.Find("timestamp")->asInteger()}},
                        Salt()));
  EXPECT_TRUE(G::gIfCreateSessionSuccess) << "the release changes no session state";
}

// The body still carries app id 0, but here the signature leaves it out, unlike a release that
// follows a created session. A 404 rather than a 401 shows that the server got past the signature
// check.
TEST_F(PositioningTest, AReleaseBeforeAnySessionSignsOnlySessionAndTime) {
  VpsPeer& peer = StartPeer();
  UsePeer(peer);
  HttpTaskUtility::Instance()->DestroySessionForOpenMap();
  const auto released = peer.At("/ar-vps-ui/sessiondestory");
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].status, 404) << "the signature was accepted; no such session";
  const JsonValue release = ParseBody(released[0].body);
  // This text is the start value of the session id, sent as it is when no session has been made.
  EXPECT_EQ(release.Find("session_id")->asString(), "session id");
  EXPECT_EQ(release.Find("app_id")->asInteger(), 0);
  EXPECT_EQ(release.Find("sign")->asString(),
            RequestSign({{"session_id", "session id"}, {"timestamp", release.Find("timestamp")->asInteger()}}, Salt()));
}

// The call blocks its caller, so the time it may take is bounded even when the connection is
// refused. The stored session id stays untouched.
TEST_F(PositioningTest, AReleaseWithoutServerEndsWithinItsTimeOut) {
  G::gVpasDestroySessionUrl = RefusedBase() + "/ar-vps-ui/sessiondestory";
  const auto start = std::chrono::steady_clock::now();
  HttpTaskUtility::Instance()->DestroySessionForOpenMap();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5500));
  EXPECT_EQ(G::gSessionId, "session id");
}

// Two requests run in sequence: the lookup turns resource 7 of project 8 into map id 163, and the
// session is then created with that id.
TEST_F(PositioningTest, TheOpenMapSessionLooksTheMapIdUpFirst) {
  vps_server::VpsOptions options;
  options.lookupMapId = 163;
  VpsPeer& peer = StartPeer(options);
  UsePeer(peer);
  HttpTaskUtility::Instance()->CreateSessionForOpenMap(7, 8, 40.0, 116.0, "Android");
  ASSERT_TRUE(RunUntil([] { return G::gIfCreateSessionSuccess; }));

  const auto lookups = peer.At("/vpas/resourcepoiid");
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0].status, 200);
  EXPECT_EQ(lookups[0].contentType, "application/x-www-form-urlencoded");
  const std::string& form = lookups[0].body;
  ASSERT_EQ(form.rfind("resource_data_id=7&project_id=8&timestamp=", 0), 0u) << form;
  // The 10 skips the length of "timestamp=", and the 6 further down skips "&sign=".
  const size_t timeAt = form.find("timestamp=") + 10, signAt = form.find("&sign=");
  const std::string seconds = form.substr(timeAt, signAt - timeAt);
  EXPECT_NEAR(std::stod(seconds), NowMs() / 1000.0, 10) << "seconds";
  // The lookup is signed with the map id salt, not the session salt. The form sends
  // `resource_data_id` first, while the signature takes `project_id` first, and the time is in
  // whole seconds, not milliseconds.
  EXPECT_EQ(form.substr(signAt + 6),
            RequestSign({{"project_id", int64_t{8}}, {"resource_data_id", int64_t{7}}, {"timestamp", std::stoll(seconds)}},
                        PelorinSettings::Current().arPoiIdSaltFigure));
  EXPECT_EQ(G::gMapId, 163);
  EXPECT_EQ(G::gVPASState.MapId, TRACKINGSTATUS::GETMAPID);

  const auto created = peer.At("/ar-vps-ui/createsession");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].status, 200);
  const JsonValue body = ParseBody(created[0].body);
  EXPECT_EQ(MemberNames(body), (std::vector<std::string>{"poi_id", "phonetype", "timestamp", "sign"}));
  // The looked-up id travels under the name `poi_id`, which shows that the second request waited
  // for the first one's answer.
  EXPECT_EQ(body.Find("poi_id")->asInteger(), 163);
  EXPECT_EQ(G::gVPASState.Session, TRACKINGSTATUS::GETSESSION);
}

// The two overloads differ in their first argument: a number is sent as `ar_key`, a string as
// `phonetype`.
TEST_F(PositioningTest, SessionsByArKeyAndForTheMapVersionSignFiveDecimals) {
  VpsPeer& peer = StartPeer();
  UsePeer(peer);
  HttpTaskUtility::Instance()->CreateSession(5, 40.0365549, 116.3402556);
  ASSERT_TRUE(RunUntil([] { return G::gIfCreateSessionSuccess; }));
  // The flag is still set from the first session. Without clearing it, the next wait would end at
  // once, before the second request had been answered.
  G::gIfCreateSessionSuccess = false;
  HttpTaskUtility::Instance()->CreateSession(std::string("Android"), 40.0365549, 116.3402556);
  ASSERT_TRUE(RunUntil([] { return G::gIfCreateSessionSuccess; }));

  const auto created = peer.At("/ar-vps-ui/createsession");
  ASSERT_EQ(created.size(), 2u);
  const JsonValue byKey = ParseBody(created[0].body), byVersion = ParseBody(created[1].body);
  EXPECT_EQ(MemberNames(byKey), (std::vector<std::string>{"app_id", "ar_key", "lat", "lng", "timestamp", "sign"}));
  EXPECT_EQ(MemberNames(byVersion), (std::vector<std::string>{"phonetype", "lat", "lng", "timestamp", "sign"}));
  EXPECT_NE(created[0].body.find("\"lat\":40.0365549,"), std::string::npos) << "the full value in the body";
  // This variant sends app id 6 and passes the given 5 as `ar_key`.
  EXPECT_EQ(byKey.Find("app_id")->asInteger(), 6);
  const int64_t ms = byKey.Find("timestamp")->asInteger();
  const SignParameters signedByKey = {{"app_id", int64_t{6}}, {"ar_key", int64_t{5}}, {"lat", 40.0365549},
                                      {"lng", 116.3402556}, {"timestamp", ms}};
  // Coordinates are rounded to five decimals for signing only: 40.0365549 becomes 40.03655 and
  // 116.3402556 becomes 116.34026. With 6 and 5 in front and the time behind, they form the signed
  // text.
  EXPECT_EQ(SignatureInput(signedByKey, ""), "6540.03655116.34026" + std::to_string(ms));
  EXPECT_EQ(byKey.Find("sign")->asString(), RequestSign(signedByKey, Salt()));
  EXPECT_EQ(created[0].status, 200);
  EXPECT_EQ(created[1].status, 200);
  EXPECT_EQ(G::gVPASState.Session, TRACKINGSTATUS::NONE) << "these variants write no session state";
}

// The server keeps its default salt while the client signs with another, so the request is
// answered with 401.
TEST_F(PositioningTest, AServerWithOtherSaltsRefusesTheSessionWhichIsReported) {
  VpsPeer& peer = StartPeer();
  UsePeer(peer);
  PelorinSettings settings;
  settings.arVpsSaltFigure = std::string(36, '0');
  PelorinSettings::Set(settings);
  HttpTaskUtility::Instance()->CreateSessionWithMapId(120, 109, 0);
  // The success flag stays false on this path, so the error report's arrival is what shows that
  // the client has dealt with the refusal.
  ASSERT_TRUE(RunUntil([&] { return !peer.At("/ar-client/log_collector").empty(); }));
  EXPECT_EQ(peer.At("/ar-vps-ui/createsession").at(0).status, 401);
  EXPECT_EQ(G::gVPASState.Session, TRACKINGSTATUS::NOSESSION);
  EXPECT_FALSE(G::gIfCreateSessionSuccess);
}

// The same kind of answer is read in two ways: the map id variant reports that there is no
// session, while the open map variant counts it as success.
TEST_F(PositioningTest, AnEmptySessionIdIsNoSessionOnlyForTheMapIdVariant) {
  VpsPeer& collector = StartPeer();
  UsePeer(collector);
  ScriptedPeer& server = StartScripted();
  server.Answer("/create", 200, R"({"code":0,"data":{"session_id":""}})");
  server.Answer("/lookup", 200, R"({"code":0,"data":{"poi_id":5}})");
  G::gVpasCreateSessionUrl = server.url("/create");
  G::gVpasGenMapIdUrl = server.url("/lookup");

  HttpTaskUtility::Instance()->CreateSessionWithMapId(120, 109, 0);
  ASSERT_TRUE(RunUntil([&] { return !collector.At("/ar-client/log_collector").empty(); }));
  EXPECT_EQ(G::gVPASState.Session, TRACKINGSTATUS::NOSESSION);
  EXPECT_FALSE(G::gIfCreateSessionSuccess);
  const auto report = collector.At("/ar-client/log_collector").at(0);
  EXPECT_EQ(report.status, 200) << "signed as the collector expects";
  EXPECT_EQ(report.body.rfind("fr=Unity_Open&timestamp=", 0), 0u) << report.body;
  EXPECT_NE(report.body.find("&err_code=10009&err_msg=NOSESSION&sign="), std::string::npos) << report.body;

  // The scripted lookup answers with map id 5, so this variant gets as far as the create call and
  // its scripted answer.
  HttpTaskUtility::Instance()->CreateSessionForOpenMap(1, 2, 0, 0, "Android");
  ASSERT_TRUE(RunUntil([] { return G::gIfCreateSessionSuccess; }));
  EXPECT_EQ(G::gVPASState.Session, TRACKINGSTATUS::GETSESSION);
  EXPECT_EQ(G::gSessionId, "");
}

// Uploads a report and reads it back through the collector's own listing, so storage is checked as
// well as receipt.
TEST_F(PositioningTest, TheLogCollectorStoresTheErrorReport) {
  VpsPeer& peer = StartPeer();
  UsePeer(peer);
  HttpTaskUtility::Instance()->UploadErrorCode(10007, "NOMAPID");
  ASSERT_TRUE(RunUntil([&] { return !peer.At("/ar-client/log_collector").empty(); }));
  EXPECT_EQ(peer.At("/ar-client/log_collector")[0].status, 200);
  const std::string s = std::to_string(NowMs() / 1000);
  // The listing request must be signed too. Its time is in seconds and is passed to the signature
  // as text.
  const std::string query = "?timestamp=" + s + "&sign=" + RequestSign({{"timestamp", s}}, Salt());
  const auto listed = HttpClient::SendBlocking({"GET", peer.server().logUrl() + "/ar-client/log_collector/reports" + query}, 5000);
  const JsonValue reports = ParseBody(listed.body);
  // The path picks the first element of the `reports` array. The error code was uploaded as a
  // number but comes back as a string.
  const JsonValue* first = reports.At("reports.0");
  ASSERT_NE(first, nullptr) << listed.body;
  EXPECT_EQ(first->Find("err_code")->asString(), "10007");
  EXPECT_EQ(first->Find("err_msg")->asString(), "NOMAPID");
  EXPECT_EQ(first->Find("fr")->asString(), "Unity_Open");
  EXPECT_NEAR(static_cast<double>(first->Find("timestamp")->asInteger()), NowMs() / 1000.0, 10);
}

// An answer without a camera entry still finishes and keeps the start values. A list that is too
// short or holds a non-number, or a body that is not JSON, changes nothing and never runs the
// callback.
TEST_F(PositioningTest, CameraIntrinsicsComeFromTheAnswer) {
  struct Case {
    std::string answer;
    bool finishes;
    std::array<float, 9> expected;
  };
  // The nine values a client starts with; a case that expects them shows that nothing was stored,
  // not even the numbers before a bad one.
  const std::array<float, 9> start = {1200, 0, 640, 0, 1200, 360, 0, 0, 1};
  const Case cases[] = {
      {R"({"data":{"camera":"1450.5,0,639.5,0,1451.2,359.8,0,0,1"}})", true, {1450.5f, 0, 639.5f, 0, 1451.2f, 359.8f, 0, 0, 1}},
      {R"({"code":3})", true, start},
      {R"({"data":{"camera":"1,2,3"}})", false, start},
      {R"({"data":{"camera":"1,2,x,4,5,6"}})", false, start},
      {"not json", false, start},
  };
  for (const Case& c : cases) {
    // Each case begins from start values in a new world. The old world is dropped explicitly
    // first, because assigning alone would build the new one while the old one still existed.
    RestorePositioningStartValues();
    world_.reset();
    world_ = std::make_unique<World>(TempSettings(dir_, RuntimePlatform::Android));
    ScriptedPeer& server = StartScripted();
    server.Answer("/camera", 200, c.answer);
    G::gVpasGetCameraIntrinsicsUrl = server.url("/camera");
    bool ran = false;
    HttpTaskUtility::Instance()->GetCameraIntrinsicsRaw([&ran] { ran = true; });
    // The result is ignored because some cases never call back; for those, the arrival of the
    // request ends the wait. The extra 150 ms leaves time for the answer to be handled, so a late
    // callback would be noticed.
    RunUntil([&] { return ran || !server.BodiesAt("/camera").empty(); });
    RunFor(150);
    EXPECT_EQ(ran, c.finishes) << c.answer;
    EXPECT_EQ(G::gCameraIntrinsics, c.expected) << c.answer;
    // Exactly one request per case, so a bad answer does not lead to a second query in that time.
    ASSERT_EQ(server.BodiesAt("/camera").size(), 1u);
    EXPECT_EQ(MemberNames(ParseBody(server.BodiesAt("/camera")[0])),
              (std::vector<std::string>{"phonetype", "timestamp", "sign"}));
  }
}

// The callback still runs, so callers waiting on it go on, but no request reaches the server.
TEST_F(PositioningTest, IntrinsicsSetByAFrontEndSkipTheQuery) {
  VpsPeer& peer = StartPeer();
  UsePeer(peer);
  G::gUseCustomCameraIntrinsics = true;
  bool ran = false;
  HttpTaskUtility::Instance()->GetCameraIntrinsicsRaw([&ran] { ran = true; });
  ASSERT_TRUE(RunUntil([&] { return ran; }));
  EXPECT_TRUE(peer.At("/ar-vps-ui/getcameraparams").empty());
}

TEST_F(PositioningTest, TheServerSignsOffTheIntrinsicsQuery) {
  vps_server::VpsOptions options;
  options.camera = "1000,0,600,0,1001,350,0,0,1";
  VpsPeer& peer = StartPeer(options);
  UsePeer(peer);
  bool ran = false;
  HttpTaskUtility::Instance()->GetCameraIntrinsicsRaw([&ran] { ran = true; });
  ASSERT_TRUE(RunUntil([&] { return ran; }));
  EXPECT_EQ(peer.At("/ar-vps-ui/getcameraparams").at(0).status, 200);
  // Index 5 is the sixth number of the configured list, 350.
  EXPECT_EQ(G::gCameraIntrinsics[5], 350);
}

}  // namespace
}  // namespace pel::test
