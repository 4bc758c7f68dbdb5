#pragma once
// The fake_runner program (tests/programs) as a test or benchmark starts it: a stand-in local
// server process that names itself, with children if asked.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace vorbel::testing {

// The fake_runner program, started with the given options; ended (with its children) when this
// goes away. Each of its processes reports its pid and ports.
class FakeRunnerProcess {
 public:
  struct Listed {
    std::int32_t pid = 0;
    std::vector<int> ports;
  };

  explicit FakeRunnerProcess(std::vector<std::string> options) {
    const auto processes = 1 + std::count(options.begin(), options.end(), std::string("--child"));
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    std::vector<std::string> arguments{VORBEL_FAKE_RUNNER};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    char* envp[] = {nullptr};
    if (::posix_spawn(&pid_, VORBEL_FAKE_RUNNER, &actions, nullptr, argv.data(), envp) != 0) pid_ = 0;
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    toChild_ = input[1];
    // Each process prints "PID PORT..." once it listens.
    std::string line;
    char c;
    while (static_cast<long>(listed_.size()) < processes && ::read(output[0], &c, 1) == 1) {
      if (c != '\n') {
        line += c;
        continue;
      }
      std::istringstream words(line);
      Listed process;
      words >> process.pid;
      for (int port = 0; words >> port;) process.ports.push_back(port);
      listed_.push_back(process);
      line.clear();
    }
    ::close(output[0]);
  }
  ~FakeRunnerProcess() { stop(); }
  FakeRunnerProcess(const FakeRunnerProcess&) = delete;
  FakeRunnerProcess& operator=(const FakeRunnerProcess&) = delete;

  std::int32_t pid() const { return pid_; }
  // The first port of the first process; 0 when it could not listen.
  int port() const { return listed_.empty() || listed_[0].ports.empty() ? 0 : listed_[0].ports[0]; }
  // The started process first, then its children in order.
  const std::vector<Listed>& processes() const { return listed_; }

  // Ends the processes (they stop when their input closes) and waits for the first.
  void stop() {
    if (toChild_ >= 0) ::close(toChild_);
    toChild_ = -1;
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  std::vector<Listed> listed_;
  int toChild_ = -1;
};

}  // namespace vorbel::testing
