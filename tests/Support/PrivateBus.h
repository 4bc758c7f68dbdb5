#pragma once
// A dbus-daemon of our own on a unix socket in a test folder, allowing everything. Names given
// as activatable get service files whose "service" only leaves a mark file behind, so a test
// can tell whether a call auto-started one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Support/FixtureTree.h"

extern char** environ;

namespace vorbel::testing {

class PrivateBus {
 public:
  explicit PrivateBus(FixtureTree& folder, const std::vector<std::string>& activatable = {})
      : folder_(folder) {
    const std::string root = folder.root().string();
    folder.write("bus.conf",
                 "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig>\n"
                 "  <listen>unix:path=" + root + "/bus</listen>\n"
                 "  <auth>EXTERNAL</auth>\n"
                 "  <servicedir>" + root + "/services</servicedir>\n"
                 "  <policy context=\"default\">\n"
                 "    <allow user=\"*\"/>\n"
                 "    <allow own=\"*\"/>\n"
                 "    <allow send_destination=\"*\"/>\n"
                 "    <allow receive_sender=\"*\"/>\n"
                 "  </policy>\n"
                 "</busconfig>\n");
    folder.folder("services");
    for (const std::string& name : activatable) {
      folder.write("services/" + name + ".service",
                   "[D-BUS Service]\nName=" + name + "\nExec=/usr/bin/touch " + root + "/auto-started\n");
    }
    start();
  }
  ~PrivateBus() { stop(); }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }
  // The address without the daemon's guid, as a system bus is known: a client that keeps it
  // reaches the daemon again after a restart (a guid would be refused by a new daemon).
  std::string socketAddress() const { return address_.substr(0, address_.find(",guid=")); }
  bool autoStarted() const { return std::filesystem::exists(folder_.root() / "auto-started"); }

  // Starts the daemon on the same socket; returns once it listens (it prints its address then).
  void start() {
    std::filesystem::remove(folder_.root() / "bus");
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    constexpr int addressFd = 3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], addressFd);
    // What the daemon says goes to a log, shown when it fails to start.
    const std::string log = (folder_.root() / "daemon.log").string();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const std::string config = "--config-file=" + (folder_.root() / "bus.conf").string();
    const std::string print = "--print-address=" + std::to_string(addressFd);
    std::vector<char*> argv = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--nofork"),
                               const_cast<char*>("--nopidfile"), const_cast<char*>(config.c_str()),
                               const_cast<char*>(print.c_str()), nullptr};
    const int spawned = ::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) pid_ = 0;
    ASSERT_EQ(spawned, 0) << "dbus-daemon could not be started";
    // Blocks until the daemon prints its address, or sees the end when it exits first.
    std::string printed;
    char c = 0;
    while (::read(pipe[0], &c, 1) == 1 && c != '\n') printed += c;
    ::close(pipe[0]);
    ASSERT_FALSE(printed.empty()) << "dbus-daemon printed no address:\n" << daemonLog();
    address_ = printed;
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

 private:
  std::string daemonLog() const {
    std::ifstream file(folder_.root() / "daemon.log");
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  const FixtureTree& folder_;
  pid_t pid_ = 0;
  std::string address_;
};

}  // namespace vorbel::testing
