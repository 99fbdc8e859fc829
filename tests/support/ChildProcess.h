#pragma once
// A program run with pipes on its standard input, output and error, for tests of programs.
#include <string>
#include <vector>

namespace pel::test {

class ChildProcess {
 public:
  /// Starts `program` with `args`; check running() for success.
  ChildProcess(const std::string& program, const std::vector<std::string>& args);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running() const { return pid_ > 0; }
  /// Sends `signal` (SIGTERM, SIGINT, SIGSTOP, ...) while the child runs.
  void Signal(int signal);
  void WriteLine(const std::string& line);
  /// Closes the child's standard input (end of input).
  void CloseInput();
  /// The next line of standard output (without its line break); false after `timeoutMs` or at end.
  bool ReadLine(std::string& line, int timeoutMs = 5000);
  /// Everything written to standard error so far (reads what is available).
  std::string Errors();
  /// Waits for the exit; the exit status, or -1 if it did not end within `timeoutMs`.
  int Wait(int timeoutMs = 5000);

 private:
  int pid_ = -1;
  /// Its process group, kept after the exit that clears pid_.
  int group_ = 0;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string outBuffer_;
  std::string errBuffer_;
};

}  // namespace pel::test
