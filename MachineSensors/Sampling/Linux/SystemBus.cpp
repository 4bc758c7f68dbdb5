#include "MachineSensors/Sampling/Linux/SystemBus.h"

#if __has_include(<systemd/sd-bus.h>)
#include <systemd/sd-bus.h>
#define VORBEL_HAVE_SD_BUS 1
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace vorbel {

#ifdef VORBEL_HAVE_SD_BUS

namespace {

constexpr std::uint64_t callTimeoutMicros = 250'000;

struct Service {
  const char* name;
  const char* path;
  const char* interface;
};

// The daemon's current name first, then the name older releases answer on.
constexpr Service powerProfileServices[] = {
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
     "org.freedesktop.UPower.PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
};

struct MessageRef {
  sd_bus_message* message = nullptr;
  ~MessageRef() { sd_bus_message_unref(message); }
};

struct ErrorRef {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  ~ErrorRef() { sd_bus_error_free(&error); }
};

}  // namespace

class SystemBusConnection {
 public:
  // The user's session bus instead of the system bus.
  explicit SystemBusConnection(const Clock& clock, bool sessionBus = false) : clock_(clock), sessionBus_(sessionBus) {}
  ~SystemBusConnection() { sd_bus_flush_close_unref(bus_); }

  // The open bus, or null while it cannot be reached or the wait before the next attempt runs.
  sd_bus* get() {
    if (bus_) return bus_;
    if (retryAt_ && clock_.now() < *retryAt_) return nullptr;
    if ((sessionBus_ ? sd_bus_open_user(&bus_) : sd_bus_open_system(&bus_)) < 0) {
      bus_ = nullptr;
      waitBeforeRetry();
    }
    return bus_;
  }

  // A method call without auto-start; null reply on failure. A lost connection is dropped, to
  // be opened again after the wait.
  bool call(const char* destination, const char* path, const char* interface, const char* member,
            MessageRef& reply, const char* signature = nullptr, const char* a = nullptr,
            const char* b = nullptr) {
    sd_bus* bus = get();
    if (!bus) return false;
    MessageRef request;
    if (sd_bus_message_new_method_call(bus, &request.message, destination, path, interface,
                                       member) < 0) {
      return false;
    }
    sd_bus_message_set_auto_start(request.message, 0);
    if (signature && sd_bus_message_append(request.message, signature, a, b) < 0) return false;
    ErrorRef error;
    const int result = sd_bus_call(bus, request.message, callTimeoutMicros, &error.error,
                                   &reply.message);
    // sd_bus_call names every failure in `error`, a lost connection too; only the bus's own
    // state tells an error reply from a connection that is gone.
    if (result < 0 && sd_bus_is_open(bus) <= 0) {
      sd_bus_flush_close_unref(bus_);
      bus_ = nullptr;
      waitBeforeRetry();
    }
    if (result >= 0) wait_ = systemBusFirstRetryWait;
    return result >= 0;
  }

 private:
  void waitBeforeRetry() {
    retryAt_ = clock_.now() + wait_;
    wait_ = std::min(wait_ * 2, systemBusLongestRetryWait);
  }

  const Clock& clock_;
  bool sessionBus_;
  sd_bus* bus_ = nullptr;
  std::optional<Instant> retryAt_;
  Duration wait_ = systemBusFirstRetryWait;
};

PowerProfilesClient::PowerProfilesClient(const Clock& clock) : bus_(std::make_unique<SystemBusConnection>(clock)) {}
PowerProfilesClient::~PowerProfilesClient() = default;

std::optional<std::string> PowerProfilesClient::activeProfile() {
  constexpr std::size_t count = std::size(powerProfileServices);
  for (std::size_t attempt = 0; attempt < count; ++attempt) {
    const Service& service = powerProfileServices[(service_ + attempt) % count];
    MessageRef reply;
    if (!bus_->call(service.name, service.path, "org.freedesktop.DBus.Properties", "Get", reply,
                    "ss", service.interface, "ActiveProfile")) {
      continue;
    }
    const char* profile = nullptr;
    if (sd_bus_message_read(reply.message, "v", "s", &profile) < 0 || !profile) continue;
    service_ = (service_ + attempt) % count;
    return std::string(profile);
  }
  return std::nullopt;
}

LogindClient::LogindClient(const Clock& clock) : bus_(std::make_unique<SystemBusConnection>(clock)) {}
LogindClient::~LogindClient() = default;

std::optional<std::vector<Inhibitor>> LogindClient::listInhibitors() {
  MessageRef reply;
  if (!bus_->call("org.freedesktop.login1", "/org/freedesktop/login1",
                  "org.freedesktop.login1.Manager", "ListInhibitors", reply)) {
    return std::nullopt;
  }
  if (sd_bus_message_enter_container(reply.message, 'a', "(ssssuu)") < 0) return std::nullopt;
  std::vector<Inhibitor> inhibitors;
  const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
  std::uint32_t uid = 0, pid = 0;
  while (true) {
    const int result = sd_bus_message_read(reply.message, "(ssssuu)", &what, &who, &why, &mode,
                                           &uid, &pid);
    if (result < 0) return std::nullopt;
    if (result == 0) break;
    inhibitors.push_back({what, who, why, mode, uid, pid});
  }
  return inhibitors;
}

SystemdClient::SystemdClient(Manager manager, const Clock& clock)
    : bus_(std::make_unique<SystemBusConnection>(clock, manager == Manager::user)) {}
SystemdClient::~SystemdClient() = default;

std::optional<SystemdUnit> SystemdClient::unit(const std::string& name) {
  // Asking for a unit's object loads it, so a unit that is not running is shown too.
  char* path = nullptr;
  if (sd_bus_path_encode("/org/freedesktop/systemd1/unit", name.c_str(), &path) < 0) return std::nullopt;
  const std::unique_ptr<char, decltype(&std::free)> kept(path, &std::free);
  const auto property = [&](const char* interface, const char* member, MessageRef& reply) {
    return bus_->call("org.freedesktop.systemd1", path, "org.freedesktop.DBus.Properties", "Get", reply,
                      "ss", interface, member);
  };
  MessageRef loadState;
  const char* state = nullptr;
  if (!property("org.freedesktop.systemd1.Unit", "LoadState", loadState) ||
      sd_bus_message_read(loadState.message, "v", "s", &state) < 0 || !state) {
    return std::nullopt;
  }
  SystemdUnit unit{.loaded = std::string_view(state) == "loaded"};
  if (!unit.loaded) return unit;
  MessageRef environment;
  if (!property("org.freedesktop.systemd1.Service", "Environment", environment)) return unit;  // not a service
  char** entries = nullptr;
  if (sd_bus_message_enter_container(environment.message, 'v', "as") < 0 ||
      sd_bus_message_read_strv(environment.message, &entries) < 0) {
    return std::nullopt;
  }
  for (char** entry = entries; entry && *entry; ++entry) {
    unit.environment.emplace_back(*entry);
    std::free(*entry);
  }
  std::free(entries);
  return unit;
}

#else  // without sd-bus nobody can be asked

class SystemBusConnection {};
PowerProfilesClient::PowerProfilesClient(const Clock&) {}
PowerProfilesClient::~PowerProfilesClient() = default;
std::optional<std::string> PowerProfilesClient::activeProfile() { return std::nullopt; }
LogindClient::LogindClient(const Clock&) {}
LogindClient::~LogindClient() = default;
std::optional<std::vector<Inhibitor>> LogindClient::listInhibitors() { return std::nullopt; }
SystemdClient::SystemdClient(Manager, const Clock&) {}
SystemdClient::~SystemdClient() = default;
std::optional<SystemdUnit> SystemdClient::unit(const std::string&) { return std::nullopt; }

#endif

}  // namespace vorbel
