// The frame and location uploads: the native library's requests posted, its answers handed back.
#include <fstream>

#include <algorithm>

#include "engine/core/Debug.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/client/HttpTaskUtility.h"
#include "positioning/client/VPASBundleData.h"
#include "positioning/client/VPASBundleDataController.h"
#include "positioning/engine/ARDebugBAR.h"
#include "tests/positioning/client/PositioningFixture.h"
#include "vpas.pb.h"

namespace pel::test {
namespace {

using G = GlobalDataBundles;

class UploadsTest : public PositioningTest {
 protected:
  // The configuration has to be in dir_ before init_query_system is given that directory, and the
  // library is reset first so that nothing from an earlier test remains in it.
  void SetUp() override {
    PositioningTest::SetUp();
    reset_lib();
    std::ofstream(dir_ / "config.txt") << "request_interval_ms = 100\n";
    // Row by row: focal length 50, and the centre (32, 24), which is the middle of a 64 by 48
    // picture.
    const float k[9] = {50, 0, 32, 0, 50, 24, 0, 0, 1};
    ASSERT_EQ(init_query_system(64, 48, k, nullptr, 3, 2, dir_.c_str(), 1, 30), 0);
    register_function_callback(HttpTaskUtility::TrackFrameInServer);
  }
  // The reverse order of SetUp: the library goes back to its start before the base fixture is
  // taken down.
  void TearDown() override {
    reset_lib();
    PositioningTest::TearDown();
  }
  // Hands the library one frame with the camera at the origin: nine values of an identity
  // rotation, then a zero translation. The interval between requests is judged by timeMs, so a
  // test can skip ahead without waiting.
  void Track(double timeMs) {
    const float pose[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    track_frame_map(frame_.data(), timeMs, nullptr, pose, 0, nullptr, 1, 4);
  }
  std::vector<uint8_t> frame_ = std::vector<uint8_t>(64 * 48, 90);
};

/// A location answer to `request` with two results (positioned at translation (1, 2, 3), then
/// not) and the given maps.
std::string LocationAnswer(const std::string& request, const std::vector<std::pair<std::string, std::string>>& maps) {
  pelorin::vpas::LocationRequest location;
  location.ParseFromString(request);
  pelorin::vpas::Answer answer;
  // The answer carries the id of the frame it was asked about, so that it can be matched to its
  // request.
  answer.set_frame_id(location.frame().frame_id());
  answer.set_location(true);
  pelorin::vpas::Result* positioned = answer.add_results();
  positioned->set_status(1);
  // Nine values of the identity rotation, then the translation (1, 2, 3).
  for (double v : {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}) positioned->mutable_pose()->add_values(v);
  answer.add_results()->set_status(0);
  for (const auto& [tag, session] : maps) {
    pelorin::vpas::MapEntry* map = answer.add_maps();
    map->set_map_tag(tag);
    map->set_session_id(session);
  }
  return answer.SerializeAsString();
}

// Keeps one entry for each call, so "never called" (no entries) differs from "called with no maps"
// (one empty entry).
struct MultiMapRecorder : IVPASInitLocEventHandler {
  void OnGetMultiMap(const std::vector<std::string>& mapTags) override { calls.push_back(mapTags); }
  std::vector<std::vector<std::string>> calls;
};

TEST_F(UploadsTest, ALocationAnswerTellsTheListenerOfEachResultInContentCoordinates) {
  struct Case {
    RuntimePlatform platform;
    std::vector<std::pair<std::string, std::string>> maps;
    std::vector<std::vector<std::string>> multiMapCalls;
    std::vector<std::string> sessionIds;
  };
  // Two maps on the desktop player give one call with both tags, while only the non-empty session
  // id S1 is kept. A single map gives no call, though its session id is still kept. On Android the
  // same two maps give neither a call nor an id.
  const Case cases[] = {
      {RuntimePlatform::OSXPlayer, {{"A", ""}, {"B", "S1"}}, {{"A", "B"}}, {"S1"}},
      {RuntimePlatform::OSXPlayer, {{"A", "S1"}}, {}, {"S1"}},
      {RuntimePlatform::Android, {{"A", ""}, {"B", "S1"}}, {}, {}},
  };
  for (const Case& c : cases) {
    // The client's state is static and the library's is global, so each case has to start both
    // afresh or it would see the session ids and callbacks of the one before.
    RestorePositioningStartValues();
    reset_lib();
    // Opening the file for writing empties it, so this case runs without the 100 ms interval that
    // SetUp wrote.
    std::ofstream(dir_ / "config.txt") << "";
    const float k[9] = {50, 0, 32, 0, 50, 24, 0, 0, 1};
    ASSERT_EQ(init_query_system(64, 48, k, nullptr, 3, 2, dir_.c_str(), 1, 30), 0);
    world_->application().SetPlatform(c.platform);
    // The callback changes together with the platform: Android posts through GetLocationInServer,
    // the desktop player through GetLocationInServer2.
    register_function_callback_getlocation(c.platform == RuntimePlatform::Android ? HttpTaskUtility::GetLocationInServer
                                                                                 : HttpTaskUtility::GetLocationInServer2);
    ScriptedPeer& server = StartScripted();
    server.AnswerWith("/loc", [maps = c.maps](const std::string& body) { return LocationAnswer(body, maps); });
    G::gVpasGetLocationUrl = server.url("/loc");
    G::gIfCreateSessionSuccess = true;
    set_location_data("L", 1);

    HttpTaskUtility* client = HttpTaskUtility::Instance();
    std::vector<std::string> events;
    // Both start at zero, so the identity rotation expected below can only have come from the
    // callback.
    Mat4 rotation(0.0f);
    Vec4 translation(0.0f);
    client->VPASLocEventHandler = VPASLocEventHandler{[&](const Mat4& r, const Vec4& t) {
                                                        events.push_back("success");
                                                        rotation = r, translation = t;
                                                      },
                                                      [&] { events.push_back("failed"); }};
    auto multi = std::make_shared<MultiMapRecorder>();
    client->VPASInitLocEventHandler = multi;
    Track(0);
    ASSERT_TRUE(RunUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"success", "failed"}));
    EXPECT_EQ(rotation, Mat4(1.0f));
    // The answer's (1, 2, 3) arrives as (1, -2, 3): y changes sign between the map frame and
    // content coordinates. The identity rotation is the same in both. The w of 0 is what is given
    // without an initial model pose.
    EXPECT_EQ(translation, Vec4(1, -2, 3, 0));
    // The results are handled in order, so the state left behind is that of the last one, which
    // was not positioned.
    EXPECT_EQ(G::gVPASState.LocateState, TRACKINGSTATUS::LOCATEFAILED);
    EXPECT_EQ(multi->calls, c.multiMapCalls);
    EXPECT_EQ(G::gAllLocMapSessionIds, c.sessionIds);
    pelorin::vpas::LocationRequest sent;
    ASSERT_TRUE(sent.ParseFromString(server.BodiesAt("/loc").at(0)));
    // The request carries the id given to set_location_data, not one from the answer.
    EXPECT_EQ(sent.frame().session_id(), "L");
  }
}

TEST_F(UploadsTest, ALocationUploadWaitsForTheSession) {
  register_function_callback_getlocation(HttpTaskUtility::GetLocationInServer);
  ScriptedPeer& server = StartScripted();
  server.AnswerWith("/loc", [](const std::string& body) { return LocationAnswer(body, {}); });
  G::gVpasGetLocationUrl = server.url("/loc");
  set_location_data("L", 1);
  Track(0);
  // Gives a premature upload time to reach the server, since an immediate check would find nothing
  // in any case.
  RunFor(200);
  EXPECT_TRUE(server.BodiesAt("/loc").empty());
  G::gIfCreateSessionSuccess = true;
  // Track is not called again, so the body that arrives belongs to the request that was held back
  // until the flag was set.
  EXPECT_TRUE(RunUntil([&] { return !server.BodiesAt("/loc").empty(); }));
}

TEST_F(UploadsTest, AFailedFrameUploadGivesTheLibraryNoAnswer) {
  ScriptedPeer& server = StartScripted();
  server.Answer("/frame", 503, "lost", "text/plain");
  G::gVpasTrackFrameUrl = server.url("/frame");
  set_session_id("S", 1);
  Track(0);
  ASSERT_TRUE(RunUntil([&] { return !server.BodiesAt("/frame").empty(); }));
  // The server has the body before the client has the 503, so the client gets a little longer to
  // deal with the failure.
  RunFor(100);
  EXPECT_NE(get_pose().Status, 0);
  // 150 ms is past the 100 ms interval, so only the request still outstanding can hold this frame
  // back.
  Track(150);
  RunFor(100);
  EXPECT_EQ(server.BodiesAt("/frame").size(), 1u) << "the request is still awaited";
}

TEST_F(UploadsTest, AServerThatForgotTheSessionIsAskedForANewOneAtAPacedRate) {
  ScriptedPeer& server = StartScripted();
  server.Answer("/session", 200, R"({"code":0,"data":{"session_id":"S2"}})");
  server.Answer("/lost", 503, "lost", "text/plain");
  server.Answer("/forgotten", 404, R"({"code":404,"message":"no open session"})");
  G::gVpasCreateSessionUrl = server.url("/session");
  // Both kinds of upload go to one address, so it makes no difference which kind the library asks
  // for.
  G::gVpasTrackFrameUrl = G::gVpasGetLocationUrl = server.url("/lost");
  HttpTaskUtility::Instance()->CreateSessionWithMapId(120, 109, 0);
  ASSERT_TRUE(RunUntil([] { return G::gIfCreateSessionSuccess; }));
  // A frame every tick, by the world's clock; unanswered requests are given up after 2 s.
  const double start = world_->time().time();
  // Takes a time counted from start, not a duration, so successive calls continue one timeline. It
  // feeds a frame on every tick and returns how many session requests have been made so far, the
  // opening one included.
  auto runUntil = [&](double seconds) {
    RunUntil([&] {
      Track(world_->time().time() * 1000);
      return world_->time().time() >= start + seconds;
    }, 20000);
    return server.BodiesAt("/session").size();
  };
  EXPECT_EQ(runUntil(3), 1u) << "an upload lost on the way asks for no session";
  G::gVpasTrackFrameUrl = G::gVpasGetLocationUrl = server.url("/forgotten");
  // 404s from about 4 s, then every 2 s: a new session at once, then after 3 s, then after 6 s.
  struct Check {
    double seconds;
    size_t sessions;
  };
  // With 404s at about 4, 6, 8, 10, 12 and 14 s: the one at 4 s asks at once, making 2 sessions by
  // 5 s. The one at 6 s falls inside the 3 s pause, so 6.5 s still shows 2, and the one at 8 s
  // makes 3. Those at 10 and 12 s fall inside the 6 s pause, and the one at 14 s makes 4.
  for (const Check& c : {Check{5, 2}, Check{6.5, 2}, Check{8.5, 3}, Check{13.5, 3}, Check{15, 4}}) {
    EXPECT_EQ(runUntil(c.seconds), c.sessions) << "at " << c.seconds << " s";
  }
  EXPECT_EQ(G::gSessionId, "S2");
}

TEST_F(UploadsTest, TheSessionAskedForAnewCarriesThePhoneTypeItWasFirstAskedWith) {
  ScriptedPeer& server = StartScripted();
  server.Answer("/session", 200, R"({"code":0,"data":{"session_id":"S2"}})");
  server.Answer("/forgotten", 404, R"({"code":404,"message":"no open session"})");
  G::gVpasCreateSessionUrl = server.url("/session");
  G::gVpasTrackFrameUrl = G::gVpasGetLocationUrl = server.url("/forgotten");
  // Longer than a string keeps in place, so a copy freed under the call would lose its text.
  const std::string phone = "phone-type-of-some-length-" + std::string(40, 'x');
  HttpTaskUtility::Instance()->CreateSession(phone, 30.5, 120.25);
  ASSERT_TRUE(RunUntil([] { return G::gIfCreateSessionSuccess; }));
  // Frames keep coming until a 404 has led to a second session request, which the client has to
  // build from what it remembered of the first call.
  ASSERT_TRUE(RunUntil([&] {
    Track(world_->time().time() * 1000);
    return server.BodiesAt("/session").size() >= 2;
  }, 20000));
  for (const std::string& body : server.BodiesAt("/session")) EXPECT_NE(body.find(phone), std::string::npos) << body;
}

TEST_F(UploadsTest, AClientSideExchangeThatTheServerAnswers404AsksForANewSession) {
  ScriptedPeer& server = StartScripted();
  server.Answer("/session", 200, R"({"code":0,"data":{"session_id":"S2"}})");
  server.Answer("/forgotten", 404, R"({"code":404,"message":"no open session"})");
  G::gVpasCreateSessionUrl = server.url("/session");
  G::gVpasTrackFrameUrl = server.url("/forgotten");
  HttpTaskUtility::Instance()->CreateSessionWithMapId(120, 109, 0);
  ASSERT_TRUE(RunUntil([] { return G::gIfCreateSessionSuccess; }));
  // Calls the overload that takes a vector, as the client-side exchange does, so the library and
  // its callback play no part. The bytes need not be a valid request, because this address answers
  // 404 to whatever it gets.
  HttpTaskUtility::Instance()->TrackFrameInServer(std::vector<uint8_t>{1, 2, 3});
  EXPECT_TRUE(RunUntil([&] { return server.BodiesAt("/session").size() >= 2; }));
}

TEST_F(UploadsTest, TheClientLogsThroughThePackagesSwitch) {
  std::vector<std::string> lines;
  // The listener holds a reference to lines, so it is removed at the end, before lines goes out of
  // scope.
  const int listener =
      Debug::AddListener([&lines](const std::string& line, const std::string&, LogType) { lines.push_back(line); });
  ScriptedPeer& server = StartScripted();
  server.Answer("/lost", 503, "lost", "text/plain");
  G::gVpasTrackFrameUrl = server.url("/lost");
  set_session_id("S", 1);
  for (bool on : {false, true}) {
    ARDebugBAR::gIsLog = on;
    lines.clear();
    // The first request gets no usable answer and stays outstanding. A frame time of 5000 ms is
    // past the 2 s after which the library gives it up, so the second round can send its own.
    Track(on ? 5000 : 0);
    // The server's count runs on over both rounds, giving 1 and then 2, whereas lines is cleared
    // for each.
    ASSERT_TRUE(RunUntil([&] { return server.BodiesAt("/lost").size() == (on ? 2u : 1u); }));
    RunFor(50);
    // rfind with position 0 tests for a prefix, so other lines logged meanwhile are not counted.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind(" ----> trackFrameInServer", 0) == 0; }),
              on ? 1 : 0);
  }
  // The switch is static and would otherwise stay on for the tests that follow.
  ARDebugBAR::gIsLog = false;
  Debug::RemoveListener(listener);
}

// Notes only whether a pose was there during the call and keeps no pointer to it, so nothing here
// depends on how long the parsed data lives.
struct CallbackRecorder : VPASBundleDataController::IVPASCallback {
  void OnVPASCallback(const ParsedVPSPbData& parsed) override {
    statuses.push_back(parsed.VPSStatus);
    hadPose.push_back(parsed.VPSPose != nullptr);
  }
  std::vector<int32_t> statuses;
  std::vector<bool> hadPose;
};

TEST_F(UploadsTest, TheFirstClientSideExchangeYieldsZeroAndTheNextTheFirstAnswer) {
  VpsPeer& peer = StartPeer();
  UsePeer(peer);
  HttpTaskUtility::Instance()->CreateSessionWithMapId(120, 109, 0);
  ASSERT_TRUE(RunUntil([] { return G::gIfCreateSessionSuccess; }));
  VPASBundleDataController* holder = VPASBundleDataController::Instance();
  ASSERT_TRUE(holder->InitDataBundle(64, 48));
  const float pose[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
  std::copy(pose, pose + 12, holder->VPSRequestData.CameraPose);
  // Only a pointer is stored here. frame_ belongs to the fixture and so outlasts both exchanges.
  holder->VPSRequestData.Frame = frame_.data();
  auto recorder = std::make_shared<CallbackRecorder>();
  holder->SetVPASCallback(recorder);

  // This exchange posts the frame and reports at once, with status 0 and no pose, as no answer has
  // come yet. The next one reports the answer that has arrived meanwhile, so the results run one
  // call behind the requests.
  holder->RequestVPASDataSync(holder->VPSRequestData, holder->DeviceData);
  ASSERT_TRUE(RunUntil([] { return G::gServerReturnSuccess; }));
  holder->RequestVPASDataSync(holder->VPSRequestData, holder->DeviceData);
  EXPECT_EQ(recorder->statuses, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(recorder->hadPose, (std::vector<bool>{false, true}));
  // Entries 9 to 11 are the translation. Half a turn about x keeps x and negates y and z, so (1,
  // 2, 3) becomes (1, -2, -3).
  const auto& returned = VPASBundleData::Instance()->mVpsPoseReturn;
  // No offset: the tracking frame turned upside down into the map frame.
  EXPECT_EQ(std::vector<float>(returned.begin() + 9, returned.end()), (std::vector<float>{1, -2, -3}));

  const auto frames = peer.At("/ar-vps-ui/trackframe");
  // The second exchange may have posted its frame by now as well, so the count is only a lower
  // bound and the first request is the one examined.
  ASSERT_GE(frames.size(), 1u);
  EXPECT_EQ(frames[0].contentType, "application/protobuf");
  pelorin::vpas::FrameRequest sent;
  ASSERT_TRUE(sent.ParseFromString(frames[0].body));
  EXPECT_EQ(sent.session_id(), G::gSessionId);
  EXPECT_EQ(sent.width(), 64);
  EXPECT_FALSE(sent.jpeg().empty());
}

}  // namespace
}  // namespace pel::test
