#pragma once
// The platform log's lines written to a file through a buffer: "[Level] message" per line, in
// the order they were logged, reaching the file at most 100 ms after they were logged, at once
// when the file is released, at exit, and when a crash signal ends the process.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace pel {

class LogFile {
 public:
  /// Opens `path` (`mode` as for fopen: "w" starts it afresh, "a" appends) and makes it the
  /// platform log's printer until released; ok() says whether it opened.
  LogFile(const std::string& path, const char* mode);
  /// Writes what is buffered and gives the log back to standard error.
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool ok() const { return file_ != nullptr; }
  /// Writes the buffered lines now.
  void Flush();

  /// The longest a line waits in the buffer, in milliseconds.
  static constexpr int kFlushMillis = 100;

 private:
  void Append(const char* level, const std::string& line);
  void WriteOut(std::unique_lock<std::mutex>& lock);
  void FlushEvery();
  static void FlushAtExit();
  static void OnCrashSignal(int signal);

  std::FILE* file_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string buffer_;
  bool stopping_ = false;
  std::thread flusher_;
};

}  // namespace pel
