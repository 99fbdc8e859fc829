#pragma once
// pelorin-host's standard input, read on a thread of its own: whole lines (a line past the limit
// is cut and flagged), the end of input, and SIGINT or SIGTERM, which end the input at once and
// drop the lines not handled yet. A wait ends early when nothing can follow it: at the end of
// input with no line after the wait, or on a signal.
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace pel::host {

class HostInput {
 public:
  /// Blocks SIGINT and SIGTERM for the whole process, to be read as input: call before any other
  /// thread starts.
  static void TakeSignals();

  explicit HostInput(size_t maxLineBytes);
  ~HostInput();
  HostInput(const HostInput&) = delete;
  HostInput& operator=(const HostInput&) = delete;

  /// The next line without its line break; `tooLong` when it ran past the limit (what was kept
  /// of it is returned). False at the end of input or on a signal.
  bool Next(std::string& line, bool& tooLong);
  /// Waits `seconds`, less when the input ends with no line after the wait or a signal comes.
  void Wait(double seconds);

 private:
  struct Line {
    std::string text;
    bool tooLong = false;
  };
  void Read();
  void Take(const char* bytes, size_t count);
  void End(bool signalled);

  const size_t maxLineBytes_;
  int signals_ = -1;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Line> lines_;
  Line partial_;
  bool ended_ = false;
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace pel::host
