/*
 * Reads and writes zip archives through libzip. A reader owns one open archive, backed by a file
 * or by bytes it keeps itself, and looks members up by name; whole-member reads are built on the
 * piecewise read, so both share the same size and damage checks. Writing needs no reader: it
 * builds a complete archive beside the target and then renames it into place. Failures come back
 * as null or false, with a reason if the caller passed somewhere to put it.
 */
#include "engine/assets/ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace pel {
namespace {

zip_t* Archive(void* handle) { return static_cast<zip_t*>(handle); }

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

std::string ErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

}  // namespace

std::unique_ptr<ZipReader> ZipReader::OpenFile(const std::string& path, std::string* error) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive) {
    Fail(error, path + ": " + ErrorText(code));
    return nullptr;
  }
  std::unique_ptr<ZipReader> reader(new ZipReader());
  reader->archive_ = archive;
  return reader;
}

std::unique_ptr<ZipReader> ZipReader::OpenMemory(std::string bytes, std::string* error) {
  std::unique_ptr<ZipReader> reader(new ZipReader());
  // The bytes move into the reader before libzip sees them, because the source below points into
  // this string without copying it. The string must then stay unchanged for as long as the archive
  // is open.
  reader->bytes_ = std::move(bytes);
  zip_error_t e;
  zip_error_init(&e);
  zip_source_t* source = zip_source_buffer_create(reader->bytes_.data(), reader->bytes_.size(), 0, &e);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &e) : nullptr;
  if (!archive) {
    Fail(error, std::string("not a zip archive: ") + zip_error_strerror(&e));
    // A successful open takes over the source; after a failed one it is still ours to free.
    if (source) zip_source_free(source);
    zip_error_fini(&e);
    return nullptr;
  }
  zip_error_fini(&e);
  reader->archive_ = archive;
  return reader;
}

ZipReader::~ZipReader() {
  // Discarding closes the archive without writing. It runs before the members are destroyed, so
  // `bytes_` outlives the archive that reads from it.
  if (archive_) zip_discard(Archive(archive_));
}

std::vector<std::string> ZipReader::names() const {
  std::vector<std::string> out;
  zip_int64_t count = zip_get_num_entries(Archive(archive_), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    if (const char* name = zip_get_name(Archive(archive_), static_cast<zip_uint64_t>(i), 0)) out.emplace_back(name);
  }
  return out;
}

bool ZipReader::Has(const std::string& name) const {
  return zip_name_locate(Archive(archive_), name.c_str(), 0) >= 0;
}

uint64_t ZipReader::TotalSize() const {
  uint64_t total = 0;
  zip_int64_t count = zip_get_num_entries(Archive(archive_), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(Archive(archive_), static_cast<zip_uint64_t>(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
      // The sum sticks at UINT64_MAX instead of wrapping to a small number that would slip under a
      // cap: with 10 left to the top, a size of 100 adds 10. Members without a known size count as
      // nothing.
      total += std::min<uint64_t>(stat.size, UINT64_MAX - total);
    }
  }
  return total;
}

bool ZipReader::Read(const std::string& name, std::string& out, std::string* error, size_t maxBytes) const {
  std::string bytes;
  // Collected in a local string, so `out` keeps its old contents when the read fails midway.
  if (!ReadPieces(
          name, [&bytes](std::string_view piece) { return bytes.append(piece), true; }, error, maxBytes)) {
    return false;
  }
  out = std::move(bytes);
  return true;
}

// Pieces are handed over as they arrive, before the member is known to be whole, so a caller must
// drop what it took when this returns false. An empty member succeeds without a call to `piece`.
bool ZipReader::ReadPieces(const std::string& name, const std::function<bool(std::string_view)>& piece,
                           std::string* error, size_t maxBytes) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(Archive(archive_), name.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    return Fail(error, "no member \"" + name + "\"");
  }
  if (stat.size > maxBytes) return Fail(error, "member \"" + name + "\" is too large");
  zip_file_t* file = zip_fopen(Archive(archive_), name.c_str(), 0);
  if (!file) return Fail(error, "member \"" + name + "\" does not open");
  // The declared size is only a claim: a few hundred bytes can declare hundreds of megabytes.
  std::vector<char> chunk(64 * 1024);
  uint64_t total = 0;
  zip_int64_t got = 0;
  bool taken = true;
  while (taken && total <= stat.size) {
    // Asks for one byte more than is declared, to notice a member that holds too much. With 10
    // declared, the first read wants 11: getting 11 means damage, while getting 10 leads to a read
    // of 1 that should find the end.
    size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), stat.size - total + 1));
    got = zip_fread(file, chunk.data(), want);
    if (got <= 0) break;
    total += static_cast<uint64_t>(got);
    taken = total <= stat.size && piece(std::string_view(chunk.data(), static_cast<size_t>(got)));
  }
  zip_fclose(file);
  // An overrun also clears `taken`, so the total tells a refusal by `piece` from damage.
  if (!taken && total <= stat.size) return Fail(error, "member \"" + name + "\" was not taken");
  if (got < 0 || total != stat.size) return Fail(error, "member \"" + name + "\" is damaged");
  return true;
}

bool WriteZipFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
                  std::string* error) {
  std::string partial = path + ".partial";
  std::error_code ignored;
  // ZIP_EXCL below refuses an existing file, so a leftover from an interrupted write has to go
  // first.
  std::filesystem::remove(partial, ignored);
  int code = 0;
  zip_t* archive = zip_open(partial.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!archive) return Fail(error, partial + ": " + ErrorText(code));
  for (const auto& [name, bytes] : members) {
    // The source only points at the member's bytes; libzip reads them in zip_close, so `members`
    // must stay alive and unchanged until then. A repeated name replaces the earlier entry.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      if (source) zip_source_free(source);
      std::string why = zip_strerror(archive);
      zip_discard(archive);
      return Fail(error, "cannot add \"" + name + "\": " + why);
    }
  }
  if (zip_close(archive) != 0) {
    // A failed close leaves the archive open. Its error text belongs to it, so the text is copied
    // before the discard.
    std::string why = zip_strerror(archive);
    zip_discard(archive);
    std::filesystem::remove(partial, ignored);
    return Fail(error, path + ": " + why);
  }
  std::filesystem::rename(partial, path, ignored);
  if (ignored) return Fail(error, path + ": " + ignored.message());
  return true;
}

}  // namespace pel
