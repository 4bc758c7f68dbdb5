#pragma once
// Programs a test runs beside itself (an X server, a copy of itself, the app), each with its
// output in a log file, waited for with a bound and killed when the test ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace vorbel::testing {

class ChildProcess {
 public:
  // `keepFd` stays open in the child (its close-on-exec flag is cleared there).
  ChildProcess(std::vector<std::string> argv, const std::vector<std::string>& environment,
               const std::string& log, int keepFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, keepFd);
    std::vector<char*> args, env;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> envCopy = environment;
    for (auto& e : envCopy) env.push_back(e.data());
    env.push_back(nullptr);
    if (::posix_spawnp(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), env.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ChildProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void signal(int number) const {
    if (pid_ > 0) ::kill(pid_, number);
  }

  // The exit status (128 + the signal for a killed process), or none when the process had not
  // ended within `limitMillis`.
  std::optional<int> wait(int limitMillis) {
    const int fd = int(::syscall(SYS_pidfd_open, pid_, 0));
    pollfd ended{fd, POLLIN, 0};
    const bool done = fd >= 0 && ::poll(&ended, 1, limitMillis) == 1;
    if (fd >= 0) ::close(fd);
    if (!done) return std::nullopt;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // The exit status, waited for as long as the process keeps making progress: none once
  // `progress` (a count that grows as it works, such as the files it wrote) stood still for
  // `stallMillis`. A long task on a busy machine is slow, not stuck.
  std::optional<int> waitWhileProgressing(const std::function<std::size_t()>& progress, int stallMillis) {
    for (std::size_t seen = progress();;) {
      if (const std::optional<int> status = wait(stallMillis)) return status;
      const std::size_t now = progress();
      if (now == seen) return std::nullopt;
      seen = now;
    }
  }

 private:
  pid_t pid_ = 0;
};

inline std::string readAll(const std::filesystem::path& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// This process's environment without the variables named.
inline std::vector<std::string> environmentWithout(std::initializer_list<std::string_view> names) {
  std::vector<std::string> kept;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    bool drop = false;
    for (auto name : names) {
      drop = drop || (entry.starts_with(name) && entry.size() > name.size() && entry[name.size()] == '=');
    }
    if (!drop) kept.emplace_back(entry);
  }
  return kept;
}

// The first line written to the pipe `readEnd`, without its newline: what a program that
// reports readiness on a descriptor prints once it serves. Empty when nothing came within
// `limitMillis` or the writer ended first.
inline std::string firstLine(int readEnd, int limitMillis) {
  std::string line;
  pollfd ready{readEnd, POLLIN, 0};
  char c = 0;
  while (::poll(&ready, 1, limitMillis) == 1 && ::read(readEnd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// An X server of our own (Xvfb) on a display it chooses, ready once constructed.
class XvfbDisplay {
 public:
  static bool installed() { return ::access("/usr/bin/Xvfb", X_OK) == 0; }

  // Logs into `folder`/xvfb.log; display() is empty when the server did not come up in 20 s.
  explicit XvfbDisplay(const std::filesystem::path& folder, const std::string& screen = "1280x800x24")
      : log_(folder / "xvfb.log") {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipe[1]), "-nolisten", "tcp",
                                             "-screen", "0", screen},
                    environmentWithout({}), log_.string(), pipe[1]);
    ::close(pipe[1]);
    // Xvfb writes its display number to the pipe once it accepts clients.
    display_ = firstLine(pipe[0], 20'000);
    ::close(pipe[0]);
  }

  // ":N", or empty when the server is not running.
  std::string display() const { return display_.empty() ? "" : ":" + display_; }
  std::string log() const { return readAll(log_); }

 private:
  std::filesystem::path log_;
  std::optional<ChildProcess> server_;
  std::string display_;
};

// Runs this test program again with `environment` (which names the display and what else the
// child needs), only the tests `filter` names; the calling test fails unless the one test
// passes within a minute. The child's output goes to `folder`/child.log.
inline void expectChildPasses(const std::filesystem::path& folder, const std::string& filter,
                              const std::vector<std::string>& environment) {
  const std::string log = (folder / "child.log").string();
  ChildProcess child({"/proc/self/exe", "--gtest_filter=" + filter}, environment, log);
  ASSERT_TRUE(child.started());
  const std::optional<int> status = child.wait(60'000);
  ASSERT_TRUE(status.has_value()) << "the child run did not end within a minute:\n" << readAll(log);
  EXPECT_EQ(*status, 0) << readAll(log);
  EXPECT_NE(readAll(log).find("[  PASSED  ] 1 test"), std::string::npos) << readAll(log);
}

}  // namespace vorbel::testing
