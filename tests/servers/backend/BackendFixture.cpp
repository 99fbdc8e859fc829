/*
 * Test seed files are written to a temporary folder, a server is run over them on its own thread,
 * and HTTP replies are turned into plain values for the tests. SetUp builds the folder, `Start`
 * launches the server on demand, and TearDown stops it before the folder goes. Failed requests and
 * missing JSON paths come back as empty values instead of crashing, so they show up as ordinary
 * failed expectations.
 */
#include "tests/servers/backend/BackendFixture.h"

#include <httplib.h>

#include <fstream>

#include "tests/support/TestWorld.h"

namespace pel::backend_server::test {
namespace {

// Creates missing parent folders first, since opening a stream does not. The stream is a
// temporary, so the file is flushed and closed when the statement ends and a server started next
// can read it.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

HttpAnswer ToAnswer(const httplib::Result& result) {
  HttpAnswer answer;
  // A request that got no reply leaves the status at 0 and `json` unset, which no check for status
  // 200 can mistake for success.
  if (!result) return answer;
  answer.status = result->status;
  answer.body = result->body;
  answer.contentType = result->get_header_value("Content-Type");
  answer.json = JsonValue::Parse(answer.body);
  return answer;
}

}  // namespace

const JsonValue& At(const HttpAnswer& answer, const std::string& path) {
  // Static, so the reference returned for a missing path stays valid after the call. A value that
  // was found belongs to `answer`, so its reference must not be used after the answer is gone.
  static const JsonValue null;
  const JsonValue* value = answer.json ? answer.json->At(path) : nullptr;
  return value ? *value : null;
}

void WriteTestSeed(const std::filesystem::path& dir) {
  WriteFile(dir / "coupons.json", R"({"coupons": [
    {"stock": 5, "coupon": {"couponId": 11, "couponName": "Coffee", "labelIcon": "/content/pictures/label.png",
      "getCouponsRange": {"descList": ["F1 only"], "scopeList": [{"title": "F1", "icon": "/content/pictures/scope.png"}]}}},
    {"stock": 1, "coupon": {"couponId": 12, "couponName": "Lounge"}},
    {"stock": 0, "coupon": {"couponId": 13, "couponName": "Gone"}},
    {"stock": 3, "grantedTo": ["holder"], "coupon": {"couponId": 14, "couponName": "Held"}},
    {"stock": 5, "coupon": {"couponId": 15, "couponName": "Spare"}}
  ]})");
  WriteFile(dir / "stores.json", R"({"stores": [
    {"storeId": 5, "objectId": "Shop_A", "couponIds": [11, 14], "info": {"storeName": "Shop A",
      "faceImg": "/content/pictures/shop.png", "openTime": ["08:00-20:00"],
      "tagList": [{"tagType": "10% off", "tagIconUrl": "/content/pictures/tag.png"}]}}
  ]})");
  // Airport and floor appear both as folders and inside the record; keep the two in step when
  // adding a floor.
  WriteFile(dir / "TST/F1/models.json", R"({"modelList": [
    {"airportCode": "TST", "floor": "F1", "modelId": 7, "modelUrl": "/content/maps/TST_F1.pelorin", "projectId": "5&6"}
  ]})");
  // Scene 71 leaves out its counts and uses relative content paths, while scene 72 has a full URL,
  // which gives the tests both kinds to compare.
  WriteFile(dir / "TST/F1/scenes.json", R"({"sceneList": [
    {"sceneInfo": {"arSceneId": 71, "modelId": 7, "sceneType": "props", "sceneDesc": "Chest", "positionX": 1.5,
                   "picture": "/content/pictures/chest.png"},
     "propsList": [{"propsId": 1, "threeDList": [{"resourceType": "model", "resourceUrl": "/content/props/chest.pelorin"}]}],
     "resourceList": [{"resourceId": "11", "resourceType": "coupon"}, {"resourceId": "12", "resourceType": "coupon"}]},
    {"sceneInfo": {"arSceneId": 72, "modelId": 7, "sceneType": "target", "sceneDesc": "Gate",
                   "picture": "https://elsewhere.example/content/gate.png"}}
  ]})");
}

std::string Envelope(const std::string& uid, const std::string& request, const std::string& requestId) {
  // The pieces are joined without escaping. `uid` and `requestId` must not contain quotes or
  // backslashes, and `request` has to be valid JSON already.
  return R"({"header":{"appId":"pelorin","requestId":")" + requestId + R"(","token":"t0k3n","uid":")" + uid +
         R"("},"request":)" + request + "}";
}

RunningBackend::RunningBackend(BackendOptions options) : server_(std::move(options)) {
  std::string error;
  started_ = server_.Start(error);
  // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
  // constructor. The thread is started only after a successful start, so the port can be asked for
  // as soon as the object exists.
  EXPECT_TRUE(started_) << error;
  if (started_) thread_ = std::thread([this] { server_.Run(); });
}

RunningBackend::~RunningBackend() {
  // Stop must come before the join, which waits for `Run` to return. After a failed start there is
  // no thread, and joining one that is not joinable would throw.
  server_.Stop();
  if (thread_.joinable()) thread_.join();
}

HttpAnswer RunningBackend::Post(const std::string& path, const std::string& body) const {
  // Each request opens a new client on loopback, which also reaches a server bound to 0.0.0.0.
  httplib::Client client("127.0.0.1", server_.port());
  return ToAnswer(client.Post(path, body, "application/json"));
}

HttpAnswer RunningBackend::Get(const std::string& path) const {
  httplib::Client client("127.0.0.1", server_.port());
  return ToAnswer(client.Get(path));
}

HttpAnswer RunningBackend::Call(const std::string& path, const std::string& uid, const std::string& request) const {
  return Post("/wireless" + path, Envelope(uid, request));
}

void BackendTest::SetUp() {
  dir_ = pel::test::MakeTempDir("pelorin-backend");
  WriteTestSeed(dir_ / "seed");
  std::filesystem::create_directories(dir_ / "content");
}

void BackendTest::TearDown() {
  // The server goes first, because its database lies in the folder that is removed next.
  backend_.reset();
  std::filesystem::remove_all(dir_);
}

BackendOptions BackendTest::Options() const {
  BackendOptions options;
  // Port 0 lets the system pick a free port, so tests running side by side do not collide.
  options.port = 0;
  options.db = (dir_ / "backend.sqlite").string();
  options.seed = (dir_ / "seed").string();
  options.content = (dir_ / "content").string();
  return options;
}

RunningBackend& BackendTest::Start(const BackendOptions& options) {
  // The old server is destroyed before the new one is built. With the assignment alone both would
  // exist for a moment over the same database. References from an earlier `Start` are invalid from
  // here on.
  backend_.reset();
  backend_ = std::make_unique<RunningBackend>(options);
  return *backend_;
}

}  // namespace pel::backend_server::test
