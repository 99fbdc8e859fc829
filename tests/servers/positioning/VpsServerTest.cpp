// The server stand-in's checks: signatures, freshness, sessions and the frame calls.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <limits>
#include <regex>
#include <set>
#include <thread>

#include "engine/json/JsonValue.h"
#include "positioning/client/RequestSignature.h"
#include "servers/positioning/TestLocaliser.h"
#include "servers/positioning/VpsServer.h"
#include "vpas.pb.h"

namespace pel::vps_server {
namespace {

// The tests sign with the salts held here, and Begin's callers leave the salts of their own
// options alone, so both sides agree.
const VpsOptions kDefaults;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Tests start the server themselves through Begin, because many need options of their own. The
// helpers below use server_ and therefore work only after Begin.
class VpsServerTest : public ::testing::Test {
 protected:
  void Begin(VpsOptions options = {}) {
    options.port = options.mapIdPort = options.logPort = 0;
    server_ = std::make_unique<VpsServer>(options);
    std::string error;
    ASSERT_TRUE(server_->Start(error)) << error;
    thread_ = std::thread([this] { server_->Run(); });
  }
  void TearDown() override {
    // A test may call this by hand and then Begin again, as the session list test does. The join
    // leaves thread_ empty, which matters because assigning to a thread that is still joinable
    // ends the program.
    if (!server_) return;
    server_->Stop();
    thread_.join();
  }
  // Uses a new client for each call. The result is false when no HTTP answer came at all, which is
  // different from an answer with an error status.
  httplib::Result Post(const std::string& path, const std::string& body, const std::string& type = "application/json") {
    httplib::Client client(server_->positioningUrl());
    return client.Post(path, body, type);
  }
  /// A session with map id, signed with `salt` at `ms`; its answer.
  httplib::Result CreateSession(const std::string& salt = kDefaults.salt, int64_t ms = NowMs()) {
    // The numbers are signed as int64_t, matching the unquoted numbers in the JSON body; the form
    // calls further down sign strings instead.
    const SignParameters signed_ = {{"app_id", int64_t{0}}, {"map_id", int64_t{120}}, {"poi_id", int64_t{109}}, {"timestamp", ms}};
    const std::string body = R"({"app_id":0,"map_id":120,"poi_id":109,"timestamp":)" + std::to_string(ms) +
                             R"(,"sign":")" + RequestSign(signed_, salt) + "\"}";
    return Post("/ar-vps-ui/createsession", body);
  }
  std::string OpenSession() {
    auto answer = CreateSession();
    EXPECT_TRUE(answer && answer->status == 200);
    return JsonValue::Parse(answer->body)->At("data.session_id")->asString();
  }
  /// A signed query of `fields` with a time stamp (ms, or seconds for the collector).
  static std::string SignedQuery(SignParameters fields, bool seconds) {
    const int64_t now = seconds ? NowMs() / 1000 : NowMs();
    // Put in before both the query and the signature are built, so the signature covers it. A time
    // stamp passed in by the caller is overwritten.
    fields["timestamp"] = std::to_string(now);
    std::string query;
    for (const auto& [key, value] : fields) query += key + "=" + SignText(value) + "&";
    return query + "sign=" + RequestSign(fields, kDefaults.salt);
  }
  /// A signed form report of `message`; its answer's status.
  int Report(const std::string& message) {
    const std::string s = std::to_string(NowMs() / 1000);
    const std::string sign =
        RequestSign({{"err_code", "10003"}, {"err_msg", message}, {"fr", "Unity_Open"}, {"timestamp", s}}, kDefaults.salt);
    httplib::Client collector(server_->logUrl());
    // The message goes into the form unescaped, so callers should pass only characters that need
    // no form encoding; an & would split the field.
    auto answer = collector.Post("/ar-client/log_collector",
                                 "fr=Unity_Open&timestamp=" + s + "&err_code=10003&err_msg=" + message + "&sign=" + sign,
                                 "application/x-www-form-urlencoded");
    // 0 stands for no answer, so it cannot be mistaken for an HTTP status.
    return answer ? answer->status : 0;
  }
  std::string FrameBody(const std::string& session, int frameId = 3, std::string jpeg = "\xff\xd8 jpeg") {
    pelorin::vpas::FrameRequest request;
    request.set_session_id(session);
    request.set_frame_id(frameId);
    // Nine rotation values, here the identity, are followed by the position (1, 2, 3) at indexes 9
    // to 11. The pose checks below count on these places.
    for (double v : {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}) request.mutable_tracking_pose()->add_values(v);
    request.set_jpeg(std::move(jpeg));
    return request.SerializeAsString();
  }

  std::unique_ptr<VpsServer> server_;
  std::thread thread_;
};

TEST_F(VpsServerTest, BadOrStaleSignaturesAreRefusedWith401AndAJsonError) {
  Begin();
  struct Case {
    std::string salt;
    int64_t ms;
    int status;
  };
  // The third case is 301 seconds old. The fourth gives seconds where milliseconds are expected,
  // which reads as a moment in January 1970. The last two are correctly signed extremes: taking
  // the current time from the smallest int64_t would overflow, so the freshness check has to cope
  // with them.
  const Case cases[] = {{kDefaults.salt, NowMs(), 200},
                        {std::string(36, 'a'), NowMs(), 401},
                        {kDefaults.salt, NowMs() - 301000, 401},
                        {kDefaults.salt, NowMs() / 1000, 401},
                        {kDefaults.salt, std::numeric_limits<int64_t>::min(), 401},
                        {kDefaults.salt, std::numeric_limits<int64_t>::max(), 401}};
  for (const Case& c : cases) {
    auto answer = CreateSession(c.salt, c.ms);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << answer->body;
    // The accepted answer must be JSON too; only the refusals are checked for a code.
    std::optional<JsonValue> body = JsonValue::Parse(answer->body);
    ASSERT_TRUE(body) << answer->body;
    if (c.status == 401) {
      EXPECT_EQ(body->Find("code")->asInteger(), 401);
    }
  }
  // A body that parses but has no signature gets 401, while one that is not JSON gets 400.
  auto unsigned_ = Post("/ar-vps-ui/createsession", R"({"app_id":0,"timestamp":1})");
  EXPECT_EQ(unsigned_->status, 401);
  EXPECT_EQ(Post("/ar-vps-ui/createsession", "{not json")->status, 400);
}

TEST_F(VpsServerTest, EachCallsTimeStampLiesWithinTheFreshnessOfNowEitherWayInItsOwnUnit) {
  VpsOptions options;
  options.freshnessSeconds = 60;
  Begin(options);
  // Signed at `offset` seconds from now, in the call's own unit.
  auto session = [&](double offset) { return CreateSession(kDefaults.salt, NowMs() + static_cast<int64_t>(offset * 1000))->status; };
  auto lookup = [&](double offset) {
    const std::string s = std::to_string(NowMs() / 1000 + static_cast<int64_t>(offset));
    // The lookup signs with mapIdSalt, where the other two calls use salt.
    const std::string sign = RequestSign({{"project_id", "8"}, {"resource_data_id", "7"}, {"timestamp", s}}, kDefaults.mapIdSalt);
    httplib::Client client(server_->mapIdUrl());
    return client.Post("/vpas/resourcepoiid", "resource_data_id=7&project_id=8&timestamp=" + s + "&sign=" + sign,
                       "application/x-www-form-urlencoded")->status;
  };
  auto report = [&](double offset) {
    const std::string s = std::to_string(NowMs() / 1000 + static_cast<int64_t>(offset));
    const std::string sign =
        RequestSign({{"err_code", "10003"}, {"err_msg", "NOCONFIG"}, {"fr", "Unity_Open"}, {"timestamp", s}}, kDefaults.salt);
    httplib::Client client(server_->logUrl());
    return client.Post("/ar-client/log_collector", "fr=Unity_Open&timestamp=" + s + "&err_code=10003&err_msg=NOCONFIG&sign=" + sign,
                       "application/x-www-form-urlencoded")->status;
  };
  struct Case {
    double offset;
    int status;
  };
  // The limit is 60 seconds, and 58 and 62 leave two seconds on either side. Cutting the time to
  // whole seconds can make a stamp almost a second older, and the call itself takes time, so
  // values right at the limit would pass or fail by chance.
  const Case cases[] = {{0, 200}, {-58, 200}, {-62, 401}, {58, 200}, {62, 401}, {-2 * 86400, 401}};
  // The three lambdas have different types, so std::function lets one loop put the same cases to
  // all of them.
  for (const auto& [name, call] : std::vector<std::pair<const char*, std::function<int(double)>>>{
           {"session (ms)", session}, {"map-id lookup (s)", lookup}, {"error report (s)", report}}) {
    for (const Case& c : cases) EXPECT_EQ(call(c.offset), c.status) << name << " signed " << c.offset << " s from now";
  }
}

TEST_F(VpsServerTest, EverySessionPathAnswersAndBothReleaseSpellingsClose) {
  Begin();
  for (const char* path : {"sessiondestory", "sessiondestroy", "destroylocatesession"}) {
    const std::string id = OpenSession();
    const int64_t ms = NowMs();
    // Only session_id and timestamp are signed here; app_id travels in the body but is not part of
    // the signature.
    const std::string sign = RequestSign({{"session_id", id}, {"timestamp", ms}}, kDefaults.salt);
    const std::string body =
        R"({"session_id":")" + id + R"(","app_id":0,"timestamp":)" + std::to_string(ms) + R"(,"sign":")" + sign + "\"}";
    EXPECT_EQ(Post(std::string("/ar-vps-ui/") + path, body)->status, 200) << path;
    // The same body is sent again while its signature is still fresh, so the 404 comes from the
    // session being gone and not from the signature.
    EXPECT_EQ(Post(std::string("/ar-vps-ui/") + path, body)->status, 404) << "closed already";
  }
  // The empty object is not a valid session request. Any status but 404 will do, since the point
  // is only that the path leads to a handler.
  for (const char* path : {"createsession_poi_map", "createlocatesession"}) {
    EXPECT_NE(Post(std::string("/ar-vps-ui/") + path, "{}")->status, 404) << path;
  }
}

TEST_F(VpsServerTest, FramesOfUnknownOrIdleSessionsGet404) {
  VpsOptions options;
  options.sessionIdleSeconds = 1;
  Begin(options);
  const std::string id = OpenSession();
  auto answer = Post("/ar-vps-ui/trackframe", FrameBody(id), "application/protobuf");
  ASSERT_EQ(answer->status, 200);
  pelorin::vpas::Answer parsed;
  ASSERT_TRUE(parsed.ParseFromString(answer->body));
  EXPECT_EQ(parsed.frame_id(), 3);
  ASSERT_EQ(parsed.results_size(), 1);
  EXPECT_EQ(parsed.results(0).status(), 1);
  // Index 10 is the y of the position, sent as 2.
  EXPECT_EQ(parsed.results(0).pose().values(10), -2) << "no offset: the tracking pose, upside down";
  const auto seen = server_->localiser().lastFrame();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->jpeg, "\xff\xd8 jpeg") << "the picture reaches the localiser";

  // A well-formed frame for an unknown session is 404, and bytes that do not parse as a frame are
  // 400.
  EXPECT_EQ(Post("/ar-vps-ui/trackframe", FrameBody("nobody"), "application/protobuf")->status, 404);
  EXPECT_EQ(Post("/ar-vps-ui/trackframe", "\x01\x02garbage", "application/protobuf")->status, 400);
  // Just over twice the idle limit of one second, counted from the frame accepted above, to leave
  // room for a server that looks for idle sessions only now and then.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(Post("/ar-vps-ui/trackframe", FrameBody(id), "application/protobuf")->status, 404) << "idle session closed";
}

TEST_F(VpsServerTest, TheTestLocaliserAppliesTheSessionsOffset) {
  Begin();
  const std::string id = OpenSession();
  // The first three numbers are the shift along x, y and z, and the last is the turn in degrees.
  server_->localiser().SetSessionOffset(id, {10, 0, 0, 90});
  pelorin::vpas::LocationRequest location;
  // Parsing the bytes of FrameBody into the nested message reuses the same frame here as in the
  // trackframe tests.
  ASSERT_TRUE(location.mutable_frame()->ParseFromString(FrameBody(id, 9)));
  auto answer = Post("/ar-vps-ui/getlocation", location.SerializeAsString(), "application/protobuf");
  ASSERT_EQ(answer->status, 200);
  pelorin::vpas::Answer parsed;
  ASSERT_TRUE(parsed.ParseFromString(answer->body));
  EXPECT_TRUE(parsed.location());
  ASSERT_EQ(parsed.maps_size(), 1);
  EXPECT_EQ(parsed.maps(0).session_id(), id);
  // (1, 2, 3) upside down is (1, -2, -3), turned 90 degrees about y (-3, -2, -1), then shifted by
  // (10, 0, 0).
  EXPECT_NEAR(parsed.results(0).pose().values(9), 7, 1e-9);
  // The shift leaves z alone, so -1 instead of the unturned -3 shows the turn by itself.
  EXPECT_NEAR(parsed.results(0).pose().values(11), -1, 1e-9);
}

TEST_F(VpsServerTest, TheLogCollectorAndTheLookupCheckTheirSaltsInSeconds) {
  Begin();
  const std::string s = std::to_string(NowMs() / 1000);
  httplib::Client collector(server_->logUrl());
  const std::string sign =
      RequestSign({{"err_code", "10003"}, {"err_msg", "NOCONFIG"}, {"fr", "Unity_Open"}, {"timestamp", s}}, kDefaults.salt);
  const std::string form = "fr=Unity_Open&timestamp=" + s + "&err_code=10003&err_msg=NOCONFIG&sign=" + sign;
  EXPECT_EQ(collector.Post("/ar-client/log_collector", form, "application/x-www-form-urlencoded")->status, 200);
  // The signature is the last field of the form, so the added letter changes it and nothing else.
  EXPECT_EQ(collector.Post("/ar-client/log_collector", form + "x", "application/x-www-form-urlencoded")->status, 401);
  auto listed = collector.Get("/ar-client/log_collector/reports?" + SignedQuery({}, true));
  ASSERT_TRUE(listed);
  const std::optional<JsonValue> reports = JsonValue::Parse(listed->body);
  ASSERT_TRUE(reports && reports->At("reports.0.err_msg"));
  EXPECT_EQ(reports->At("reports.0.err_msg")->asString(), "NOCONFIG");
  // The accepted report is at index 0, so an entry at index 1 could only be the refused one.
  EXPECT_EQ(reports->At("reports.1"), nullptr) << "the refused one is not stored";

  httplib::Client lookup(server_->mapIdUrl());
  const std::string lookupSign =
      RequestSign({{"project_id", "8"}, {"resource_data_id", "7"}, {"timestamp", s}}, kDefaults.mapIdSalt);
  auto found = lookup.Post("/vpas/resourcepoiid", "resource_data_id=7&project_id=8&timestamp=" + s + "&sign=" + lookupSign,
                           "application/x-www-form-urlencoded");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->status, 200);
  EXPECT_EQ(JsonValue::Parse(found->body)->At("data.poi_id")->asInteger(), kDefaults.lookupMapId);
}

TEST_F(VpsServerTest, TheSessionListIsOffWithoutTheDebugEndpointsAndSignedWithThem) {
  Begin();
  const std::string first = OpenSession();
  httplib::Client client(server_->positioningUrl());
  // The query is signed correctly, so the 404 shows that the endpoint is off and not that the
  // signature was refused.
  EXPECT_EQ(client.Get("/ar-vps-ui/sessions?" + SignedQuery({}, false))->status, 404);
  // Stops the first server so that Begin can start another with different options. The framework
  // calls TearDown once more after the test, for the second server.
  TearDown();

  VpsOptions options;
  options.debugEndpoints = true;
  Begin(options);
  // Starting with the id from the stopped server extends the check to a restart: the new server
  // must not hand out the old id again.
  std::set<std::string> ids = {first};
  for (int i = 0; i < 3; ++i) ids.insert(OpenSession());
  EXPECT_EQ(ids.size(), 4u) << "no id repeats";
  for (const std::string& id : ids) EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
  httplib::Client debug(server_->positioningUrl());
  EXPECT_EQ(debug.Get("/ar-vps-ui/sessions")->status, 401);
  EXPECT_EQ(debug.Get("/ar-vps-ui/sessions?timestamp=1&sign=00")->status, 401);
  auto listed = debug.Get("/ar-vps-ui/sessions?" + SignedQuery({}, false));
  ASSERT_EQ(listed->status, 200);
  // Three and not four, because the first id belonged to the server that was stopped.
  EXPECT_EQ(JsonValue::Parse(listed->body)->At("sessions")->items().size(), 3u);
}

TEST_F(VpsServerTest, AFullStoreAnswersANewSession503UntilOneCloses) {
  VpsOptions options;
  options.maxSessions = 2;
  Begin(options);
  const std::string first = OpenSession();
  OpenSession();
  auto refused = CreateSession();
  ASSERT_EQ(refused->status, 503) << "both sessions were used a moment ago";
  EXPECT_EQ(JsonValue::Parse(refused->body)->Find("code")->asInteger(), 503);
  // The close is signed with the id of the first session, which frees one of the two places for
  // the last call.
  const int64_t ms = NowMs();
  const std::string sign = RequestSign({{"session_id", first}, {"timestamp", ms}}, kDefaults.salt);
  ASSERT_EQ(Post("/ar-vps-ui/sessiondestroy", R"({"session_id":")" + first + R"(","app_id":0,"timestamp":)" +
                                                  std::to_string(ms) + R"(,"sign":")" + sign + "\"}")
                ->status,
            200);
  EXPECT_EQ(CreateSession()->status, 200);
}

TEST_F(VpsServerTest, AFrameWhosePoseIsNotFiniteIsRefusedWith400AndNeverLocated) {
  Begin();
  const std::string id = OpenSession();
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  // Index 0 is the first rotation value and 11 the last of the position, so a check that skipped
  // either end of the twelve would be noticed.
  for (int at : {0, 11}) {
    for (double value : bad) {
      pelorin::vpas::FrameRequest frame;
      // Starts from a valid frame and spoils a single value, so nothing else can explain the 400.
      ASSERT_TRUE(frame.ParseFromString(FrameBody(id)));
      frame.mutable_tracking_pose()->set_values(at, value);
      EXPECT_EQ(Post("/ar-vps-ui/trackframe", frame.SerializeAsString(), "application/protobuf")->status, 400)
          << value << " at " << at;
      pelorin::vpas::LocationRequest location;
      *location.mutable_frame() = frame;
      EXPECT_EQ(Post("/ar-vps-ui/getlocation", location.SerializeAsString(), "application/protobuf")->status, 400);
    }
  }
  // This holds only because the test sends no valid frame before it; a single accepted one would
  // be remembered.
  EXPECT_FALSE(server_->localiser().lastFrame()) << "no such frame reached the localiser";
}

TEST_F(VpsServerTest, TheCollectorRefusesLargeReportsDropsTheOldestAndIsReadSignedAPageAtATime) {
  VpsOptions options;
  options.maxReportBytes = 200;
  // One report counts as 64 + 5 + 10 + 10 = 89 bytes, where 5 is the length of the code 10003 and
  // the tens are Unity_Open and the message. Five make 445, so eight reports at 712 bytes force
  // the three oldest out. Changing the length of the messages below means changing this sum.
  options.maxLogBytes = 5 * (64 + 5 + 10 + 10);  // five reports of a ten-letter message
  Begin(options);
  // The message alone is 200 bytes, so with the other fields the report is over maxReportBytes.
  EXPECT_EQ(Report(std::string(200, 'x')), 413);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(Report("message-0" + std::to_string(i)), 200);
  httplib::Client collector(server_->logUrl());
  EXPECT_EQ(collector.Get("/ar-client/log_collector/reports")->status, 401);
  // Signed correctly with the limit included, so the 400 is about the value 0 and not about the
  // signature.
  EXPECT_EQ(collector.Get("/ar-client/log_collector/reports?" + SignedQuery({{"limit", "0"}}, true))->status, 400);

  std::vector<std::string> messages;
  std::string after = "0";
  // Five reports at two a page come as 2, 2 and 1, so three rounds are enough. The bound of five
  // keeps a cursor that never advances from looping forever.
  for (int page = 0; page < 5; ++page) {
    auto listed = collector.Get("/ar-client/log_collector/reports?" + SignedQuery({{"after", after}, {"limit", "2"}}, true));
    ASSERT_EQ(listed->status, 200) << listed->body;
    const std::optional<JsonValue> body = JsonValue::Parse(listed->body);
    EXPECT_LE(body->At("reports")->items().size(), 2u);
    for (const JsonValue& report : body->At("reports")->items()) messages.push_back(report.Find("err_msg")->asString());
    // The last page has no next, which ends the reading; otherwise its number becomes the after of
    // the following request, and has to be signed again.
    const JsonValue* next = body->Find("next");
    if (!next) break;
    after = std::to_string(next->asInteger());
  }
  EXPECT_EQ(messages, (std::vector<std::string>{"message-03", "message-04", "message-05", "message-06", "message-07"}))
      << "the large one refused, the three oldest dropped";
}

TEST_F(VpsServerTest, TheJournalKeepsNoRefusedBodyAndOnlyTheNewestFramesPictures) {
  Begin();
  const std::string id = OpenSession();
  const std::string picture(1 << 20, 'j');
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(Post("/ar-vps-ui/trackframe", FrameBody(id, i, picture), "application/protobuf")->status, 200);
    // Two MiB of filler that is no frame request follows each good frame, so accepted and refused
    // entries alternate in the journal.
    ASSERT_EQ(Post("/ar-vps-ui/trackframe", std::string(2 << 20, 'g'), "application/protobuf")->status, 400);
  }
  const std::vector<ReceivedRequest> received = server_->received();
  // One session call and twelve pairs of frames make 1 + 12 * 2 = 25 entries.
  ASSERT_EQ(received.size(), 25u);
  EXPECT_FALSE(received[0].body.empty()) << "the session call keeps its body";
  int framesWithPicture = 0;
  for (size_t i = 1; i < received.size(); ++i) {
    const ReceivedRequest& r = received[i];
    if (r.status == 400) {
      EXPECT_TRUE(r.body.empty()) << i;
      // The size is still recorded although the body itself is dropped.
      EXPECT_EQ(r.bodyBytes, size_t{2} << 20) << i;
    } else if (!r.body.empty()) {
      ++framesWithPicture;
      // The last 16 entries are eight pairs, from index 9 to 24, so the frames that keep a picture
      // are at 9, 11 and so on up to 23.
      EXPECT_GE(i, received.size() - 16) << "only the newest frames keep theirs";
      // Good frames sit at odd indexes, so the frame id is (i - 1) / 2: index 9 holds frame 4 and
      // index 23 holds frame 11.
      EXPECT_EQ(r.body, FrameBody(id, static_cast<int>(i - 1) / 2, picture));
    }
  }
  EXPECT_EQ(framesWithPicture, 8);
}

}  // namespace
}  // namespace pel::vps_server
