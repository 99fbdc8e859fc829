/*
 * Gets a file under its name in two steps: the constructor writes the bytes to a temporary file
 * and notes success, then Commit renames it onto the target. I/O failures leave a message in
 * error_ instead of throwing, and the destructor deletes what was not renamed.
 */
#include "engine/core/PendingFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace pel {

// The process id keeps two programs sharing a folder from writing one temporary file.
PendingFile::PendingFile(std::string path, std::string_view bytes, bool durable)
    : path_(std::move(path)), temporary_(path_ + "." + std::to_string(::getpid()) + ".part") {
  std::FILE* file = std::fopen(temporary_.c_str(), "wb");
  if (!file) {
    error_ = "cannot write " + temporary_ + ": " + std::strerror(errno);
    return;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The call comes before `&& ok`, so it runs even after a short write and cannot hide that
  // failure.
  ok = std::fflush(file) == 0 && ok;
  if (durable) ok = ::fsync(::fileno(file)) == 0 && ok;
  // Read before fclose, which may change errno.
  const int lastError = errno;
  ok = std::fclose(file) == 0 && ok;
  written_ = ok;
  if (!ok) error_ = "cannot write " + temporary_ + ": " + std::strerror(lastError != 0 ? lastError : errno);
}

PendingFile::~PendingFile() {
  if (committed_) return;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

bool PendingFile::Commit() {
  // A second call after success returns true without renaming again; after a failed write the
  // constructor's message stays.
  if (!written_ || committed_) return committed_;
  std::error_code ec;
  std::filesystem::rename(temporary_, path_, ec);
  if (ec) {
    error_ = "cannot rename " + temporary_ + " to " + path_ + ": " + ec.message();
    return false;
  }
  committed_ = true;
  return true;
}

bool WriteFileWhole(const std::string& path, std::string_view bytes, std::string* error) {
  PendingFile file(path, bytes);
  const bool ok = file.Commit();
  if (!ok && error) *error = file.error();
  return ok;
}

}  // namespace pel
