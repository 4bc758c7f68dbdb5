#pragma once
// The bus questions asked below the desktop: the power profile daemon's active profile,
// logind's list of inhibitors and a systemd unit's settings. Each client holds its own
// connection; calls never start a service that is not running, and a bus that cannot be
// reached, or that dropped the connection, is tried again after a wait that grows while it
// stays out of reach.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Base/Clock.h"

namespace vorbel {

class SystemBusConnection;

// The waits before reaching again for a bus that could not be opened or dropped the
// connection: doubled after each failed attempt up to the longest, and back to the first once
// a call went through.
inline constexpr Duration systemBusFirstRetryWait = std::chrono::seconds(5);
inline constexpr Duration systemBusLongestRetryWait = std::chrono::minutes(5);

// power-profiles-daemon's "ActiveProfile" ("power-saver", "balanced", "performance").
class PowerProfilesClient {
 public:
  explicit PowerProfilesClient(const Clock& clock = SuspendingClock::shared());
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
  explicit LogindClient(const Clock& clock = SuspendingClock::shared());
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
  explicit SystemdClient(Manager manager, const Clock& clock = SuspendingClock::shared());
  ~SystemdClient();
  // None when the manager cannot be asked.
  std::optional<SystemdUnit> unit(const std::string& name);

 private:
  std::unique_ptr<SystemBusConnection> bus_;
};

}  // namespace vorbel
