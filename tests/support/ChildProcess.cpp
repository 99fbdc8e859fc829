/*
 * Forks a program with a pipe on each standard stream and lets a test feed it, read it and wait
 * for its end. Output arrives in blocks and collects in a buffer from which ReadLine cuts single
 * lines, keeping the rest for the next call. Wait collects the exit status and clears pid_, while
 * group_ stays so that the destructor can still end whatever the program started.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace pel::test {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // A group of its own, so that what it starts (a script's servers) ends with it.
    setpgid(0, 0);
    // A parent that ignores these (a shell's background job, this class's SIGPIPE) would pass
    // that on, and a child that traps SIGINT could not.
    signal(SIGINT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // A child that kept its copy of in[1] would hold its own input open and never see the end of
    // it.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. The parent still sees a started child, and the failure shows
    // up as exit status 127 from Wait.
    _exit(127);
  }
  if (pid_ > 0) {
    // Set on both sides of the fork, so the group exists whichever process runs first.
    setpgid(pid_, pid_);
    group_ = pid_;
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  // Lets Errors stop when nothing more is waiting, where a blocking read would hang.
  fcntl(err_, F_SETFL, O_NONBLOCK);
  // Applies to the whole test process. Writing to a child that has gone then fails with an error,
  // on which WriteLine closes the input.
  signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && Wait(0) == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // Whatever it started and left behind, even once it has ended itself.
  if (group_ > 0) kill(-group_, SIGKILL);
  for (int fd : {in_, out_, err_}) {
    if (fd >= 0) close(fd);
  }
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

void ChildProcess::WriteLine(const std::string& line) {
  std::string text = line + "\n";
  if (in_ >= 0 && write(in_, text.data(), text.size()) < 0) CloseInput();
}

void ChildProcess::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

bool ChildProcess::ReadLine(std::string& line, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    auto newline = outBuffer_.find('\n');
    if (newline != std::string::npos) {
      line = outBuffer_.substr(0, newline);
      outBuffer_.erase(0, newline + 1);
      return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    outBuffer_.append(buffer, static_cast<size_t>(n));
  }
}

std::string ChildProcess::Errors() {
  char buffer[4096];
  ssize_t n;
  while ((n = read(err_, buffer, sizeof buffer)) > 0) errBuffer_.append(buffer, static_cast<size_t>(n));
  return errBuffer_;
}

int ChildProcess::Wait(int timeoutMs) {
  if (pid_ <= 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Once collected, the process id may be given to another process, so Signal must no longer
      // use it.
      pid_ = 0;
      // A death by signal is reported as a shell does it: SIGTERM, 15, gives 143.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace pel::test
