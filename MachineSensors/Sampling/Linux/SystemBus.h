#pragma once
// The bus questions asked below the desktop: the power profile daemon's active profile,
// logind's list of inhibitors and a systemd unit's settings. Each client holds its own
// connection; calls never start a service that is not running, and a bus that cannot be
// reached is tried again later.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

class SystemBusConnection;

// power-profiles-daemon's "ActiveProfile" ("power-saver", "balanced", "performance").
class PowerProfilesClient {
 public:
  PowerProfilesClient();
  ~PowerProfilesClient();
  std::optional<std::string> activeProfile();

 private:
  std::unique_ptr<SystemBusConnection> bus_;
  std::size_t service_ = 0;  // the name the daemon answered on last
};

// One inhibitor lock held through logind.
struct Inhibitor {
  std::string what;  // colon-separated: "sleep", "idle", "shutdown", "handle-lid-switch", ...
  std::string who;
  std::string why;
  std::string mode;  // "block" or "delay"
  std::uint32_t uid = 0;
  std::uint32_t pid = 0;
  bool operator==(const Inhibitor&) const = default;
};

class LogindClient {
 public:
  LogindClient();
  ~LogindClient();
  // None when logind cannot be asked.
  std::optional<std::vector<Inhibitor>> listInhibitors();

 private:
  std::unique_ptr<SystemBusConnection> bus_;
};

// A systemd unit as its manager shows it: whether its unit file was loaded, and the variables
// its Environment= lines set ("NAME=value", in order).
struct SystemdUnit {
  bool loaded = false;
  std::vector<std::string> environment;
  bool operator==(const SystemdUnit&) const = default;
};

// Asks a systemd manager about a unit, as `systemctl show` does, without starting a process:
// the system's manager on the system bus, or the user's on the session bus.
class SystemdClient {
 public:
  enum class Manager { system, user };
  explicit SystemdClient(Manager manager);
  ~SystemdClient();
  // None when the manager cannot be asked.
  std::optional<SystemdUnit> unit(const std::string& name);

 private:
  std::unique_ptr<SystemBusConnection> bus_;
};

}  // namespace vorbel
