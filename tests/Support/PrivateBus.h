#pragma once
// A dbus-daemon of our own on a unix socket in a test folder, allowing everything. Names given
// as activatable get service files whose "service" only leaves a mark file behind, so a test
// can tell whether a call auto-started one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Support/ChildProcess.h"
#include "Support/FixtureTree.h"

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
    daemon_.emplace(std::vector<std::string>{"dbus-daemon", "--nofork", "--nopidfile",
                                             "--config-file=" + (folder_.root() / "bus.conf").string(),
                                             "--print-address=" + std::to_string(pipe[1])},
                    environmentWithout({}), log().string(), pipe[1]);
    ::close(pipe[1]);
    address_ = daemon_->started() ? firstLine(pipe[0], 20'000) : "";
    ::close(pipe[0]);
    ASSERT_TRUE(daemon_->started()) << "dbus-daemon could not be started";
    ASSERT_FALSE(address_.empty()) << "dbus-daemon printed no address:\n" << readAll(log());
  }

  void stop() { daemon_.reset(); }

 private:
  std::filesystem::path log() const { return folder_.root() / "daemon.log"; }

  const FixtureTree& folder_;
  std::optional<ChildProcess> daemon_;
  std::string address_;
};

}  // namespace vorbel::testing
