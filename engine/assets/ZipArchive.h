#pragma once
// Zip archives: reading members of an archive held in a file or in memory, and writing one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pel {

/// Members larger than this are refused when read, so a small archive cannot unpack into
/// gigabytes.
inline constexpr size_t kMaxZipMemberBytes = 512u * 1024u * 1024u;
/// The default cap on the declared sizes of all members of one archive together.
inline constexpr uint64_t kMaxZipTotalBytes = 2ull * 1024u * 1024u * 1024u;

class ZipReader {
 public:
  /// The archive in the file at `path`, kept open until the reader is destroyed; null with
  /// `error` set when it is missing or not a zip archive.
  static std::unique_ptr<ZipReader> OpenFile(const std::string& path, std::string* error = nullptr);
  /// The archive in `bytes` (the reader keeps them); null with `error` set when not a zip.
  static std::unique_ptr<ZipReader> OpenMemory(std::string bytes, std::string* error = nullptr);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  /// Member names in archive order (folders end with "/").
  std::vector<std::string> names() const;
  bool Has(const std::string& name) const;
  /// The declared sizes of all members added up (what unpacking everything would write).
  uint64_t TotalSize() const;
  /// Reads the whole member `name` into `out`; false with `error` set when it is absent, larger
  /// than `maxBytes` or damaged. Memory grows with the bytes that arrive, not the declared size.
  bool Read(const std::string& name, std::string& out, std::string* error = nullptr,
            size_t maxBytes = kMaxZipMemberBytes) const;
  /// Hands the member `name` to `piece` a piece at a time (up to 64 KiB each, never the whole in
  /// memory); false with `error` set as Read, or when `piece` returns false.
  bool ReadPieces(const std::string& name, const std::function<bool(std::string_view)>& piece,
                  std::string* error = nullptr, size_t maxBytes = kMaxZipMemberBytes) const;

 private:
  ZipReader() = default;
  void* archive_ = nullptr;
  std::string bytes_;
};

/// Writes a deflated zip archive of `members` (name, bytes), in order, to `path`, replacing any
/// file there only once the archive is complete. False with `error` set on failure.
bool WriteZipFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
                  std::string* error = nullptr);

}  // namespace pel
