#include "engine/core/LogFile.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iterator>

#include "engine/core/Debug.h"

namespace pel {
namespace {

/// The file that exit and crash signals write out; one at a time, as there is one printer.
std::atomic<LogFile*> g_open{nullptr};
/// Signals that end the process by default, with the handling each had before.
constexpr int kEndingSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT};
struct sigaction g_before[std::size(kEndingSignals)];

void PrintToStandardError(LogType type, const std::string& line) {
  std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), line.c_str());
}

}  // namespace

LogFile::LogFile(const std::string& path, const char* mode) : file_(std::fopen(path.c_str(), mode)) {
  if (!file_) return;
  buffer_.reserve(1 << 16);
  flusher_ = std::thread([this] { FlushEvery(); });
  LogFile* none = nullptr;
  if (g_open.compare_exchange_strong(none, this)) {
    static const bool hooked = [] {
      std::atexit(FlushAtExit);
      struct sigaction ours {};
      ours.sa_handler = OnCrashSignal;
      sigemptyset(&ours.sa_mask);
      for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &ours, &g_before[i]);
      return true;
    }();
    (void)hooked;
  }
  Debug::SetPrinter([this](LogType type, const std::string& line) { Append(LogTypeName(type), line); });
}

LogFile::~LogFile() {
  if (!file_) return;
  Debug::SetPrinter(PrintToStandardError);
  LogFile* self = this;
  g_open.compare_exchange_strong(self, nullptr);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  flusher_.join();
  Flush();
  std::fclose(file_);
}

void LogFile::Append(const char* level, const std::string& line) {
  std::lock_guard lock(mutex_);
  buffer_ += '[';
  buffer_ += level;
  buffer_ += "] ";
  buffer_ += line;
  buffer_ += '\n';
}

void LogFile::Flush() {
  std::unique_lock lock(mutex_);
  WriteOut(lock);
}

void LogFile::WriteOut(std::unique_lock<std::mutex>&) {
  if (buffer_.empty()) return;
  std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
  std::fflush(file_);
  buffer_.clear();
}

void LogFile::FlushEvery() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, std::chrono::milliseconds(kFlushMillis));
    WriteOut(lock);
  }
}

void LogFile::FlushAtExit() {
  if (LogFile* open = g_open.load()) open->Flush();
}

void LogFile::OnCrashSignal(int signal) {
  // The process is ending: what the buffer holds goes out with plain writes, without waiting for
  // a lock the crashed code may hold.
  if (LogFile* open = g_open.load(); open && open->file_) {
    const std::string& pending = open->buffer_;
    const int fd = fileno(open->file_);
    for (size_t done = 0; done < pending.size();) {
      const ssize_t n = ::write(fd, pending.data() + done, pending.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  // Then what the signal did before: the earlier handler, nothing, or the default end.
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] != signal) continue;
    const struct sigaction& before = g_before[i];
    if (before.sa_handler == SIG_IGN) return;
    if (before.sa_handler != SIG_DFL && !(before.sa_flags & SA_SIGINFO)) return before.sa_handler(signal);
    sigaction(signal, &before, nullptr);
    std::raise(signal);
  }
}

}  // namespace pel
