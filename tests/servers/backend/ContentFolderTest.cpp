/*
 * Checks how the backend serves its content folder over HTTP: whole files with a fitting type, a
 * 404 for whatever is not a file inside the folder, and files that appear while it runs. SetUp()
 * fills the folder, puts a secret beside it and links to that secret from inside. Ordinary reads
 * use the backend's Get(), while odd paths go through RawGet(), which writes the request on a
 * socket by hand.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "tests/servers/backend/BackendFixture.h"

namespace pel::backend_server::test {
namespace {

namespace fs = std::filesystem;

class BackendContentTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    for (const char* name : {"pictures/a.png", "pictures/b.JPG", "media/v.mp4", "media/banner.gif", "media/a.mp3",
                             "props/diamond.pelorin", "models/m.glb", "data/x.json", "blob.bin"}) {
      // The NUL is added as a one-character string, since appending the literal "\0" would add
      // nothing. Together with the 0xff byte it exposes a body that is cut at a NUL or handled as
      // text.
      Write(dir_ / "content" / name, std::string("bytes of ") + name + std::string(1, '\0') + "\xff");
    }
    Write(dir_ / "secret.txt", "outside the content folder");
    fs::create_symlink(dir_ / "secret.txt", dir_ / "content" / "link_out.txt");
  }
  static void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  /// Sends `target` exactly as written (no client-side clean-up) and returns the whole answer.
  std::string RawGet(const std::string& target) {
    // Needs a started backend, as the port comes from backend_. A failed connect leaves the answer
    // empty, which fails the callers' status checks.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(backend_->server().port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      // "Connection: close" asks the server to hang up after its answer; recv() then returns 0 and
      // the loop below ends. On a connection kept alive it would go on waiting.
      const std::string request = "GET " + target + " HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n";
      ::send(fd, request.data(), request.size(), 0);
      char buffer[4096];
      for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return answer;
  }
};

TEST_F(BackendContentTest, FilesAreServedWholeWithTheirContentType) {
  RunningBackend& backend = Start();
  const std::pair<const char*, const char*> files[] = {
      {"pictures/a.png", "image/png"},
      {"pictures/b.JPG", "image/jpeg"},
      {"media/v.mp4", "video/mp4"},
      {"media/banner.gif", "image/gif"},
      {"media/a.mp3", "audio/mpeg"},
      {"props/diamond.pelorin", "application/zip"},
      {"models/m.glb", "model/gltf-binary"},
      {"data/x.json", "application/json"},
      {"blob.bin", "application/octet-stream"},
  };
  for (const auto& [name, type] : files) {
    SCOPED_TRACE(name);
    HttpAnswer answer = backend.Get(std::string("/content/") + name);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, type);
    EXPECT_EQ(answer.body, std::string("bytes of ") + name + std::string(1, '\0') + "\xff");
  }
}

// %2e stands for '.' and %2F for '/', so some targets lead out of the folder only once decoded.
// The link lies inside the folder but points outside, so looking at the path text alone would not
// stop it. Folders and missing files must get the same 404.
TEST_F(BackendContentTest, NothingOutsideTheFolderNorAnythingButFilesIsServed) {
  Start();
  for (const char* target :
       {"/content/../secret.txt", "/content/%2e%2e/secret.txt", "/content/pictures/../../secret.txt",
        "/content/%2E%2E%2Fsecret.txt", "/content//etc/passwd", "/content/%2Fetc%2Fpasswd", "/content/link_out.txt",
        "/content/pictures", "/content/pictures/", "/content/", "/content/missing.png",
        "/content/pictures/a.png%00.txt"}) {
    SCOPED_TRACE(target);
    const std::string answer = RawGet(target);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 404")) << answer.substr(0, answer.find('\r'));
    EXPECT_EQ(answer.find("outside the content folder"), std::string::npos);
    // /etc/passwd normally has an entry starting with "root:", so this text would give that file
    // away.
    EXPECT_EQ(answer.find("root:"), std::string::npos);
  }
  // The same folder, reached by a path that only looks odd, still serves.
  EXPECT_TRUE(RawGet("/content/pictures/../pictures/a.png").starts_with("HTTP/1.1 200"));
}

TEST_F(BackendContentTest, AFolderMadeAfterTheStartIsServed) {
  // Removed before Start(), so the server comes up with no folder at all; Write() makes it again
  // later, with no restart in between.
  fs::remove_all(dir_ / "content");
  RunningBackend& backend = Start();
  EXPECT_EQ(backend.Get("/content/late.png").status, 404);
  Write(dir_ / "content" / "late.png", "late");
  EXPECT_EQ(backend.Get("/content/late.png").body, "late");
}

}  // namespace
}  // namespace pel::backend_server::test
