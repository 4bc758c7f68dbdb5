#pragma once
#include <optional>
#include <string>

namespace vorbel {

// What a process is called and which app it belongs to, resolved once per process.
struct ProcessIdentity {
  std::string name;
  std::optional<std::string> bundleID;  // the app's desktop entry id
  bool isAppMain = false;
  std::optional<std::string> appPath;  // Linux: the desktop entry id the app was found by
  std::optional<std::string> executablePath;
  bool isToolRoot = false;
  bool isTerminal = false;
  std::optional<std::string> scope;  // the cgroup's systemd unit
  bool isSessionRoot = false;

  bool operator==(const ProcessIdentity&) const = default;
};

}  // namespace vorbel
