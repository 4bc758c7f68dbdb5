/*
 * The constructor registers two read-only property tables at the unit's one object path, both with
 * the stored FakeUnit as userdata, and then takes the manager's bus name. Each property read runs
 * a static getter that casts that pointer back and appends the current value to the reply.
 */
#pragma once
// A systemd manager on a private bus that knows one unit: its load state and, as a service,
// its Environment= entries. Properties are read when asked, so a test may not change them
// while the manager serves.
#include <systemd/sd-bus.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Support/BusPeer.h"

namespace vorbel::testing {

struct FakeUnit {
  std::string loadState = "loaded";  // "loaded", "not-found", ...
  std::vector<std::string> environment;
};

class FakeSystemd {
 public:
  FakeSystemd(const std::string& address, const std::string& unitName, FakeUnit unit)
      : unit_(std::move(unit)), peer_(address) {
    peer_.run([this, unitName](sd_bus* bus) {
      char* path = nullptr;
      // Encoding escapes what an object path may not hold: "a.service" ends the path as
      // "a_2eservice". The result is allocated, hence the free below.
      ASSERT_GE(sd_bus_path_encode("/org/freedesktop/systemd1/unit", unitName.c_str(), &path), 0);
      EXPECT_GE(sd_bus_add_object_vtable(bus, nullptr, path, "org.freedesktop.systemd1.Unit", unitVTable, &unit_), 0);
      EXPECT_GE(sd_bus_add_object_vtable(bus, nullptr, path, "org.freedesktop.systemd1.Service", serviceVTable, &unit_),
                0);
      std::free(path);
      // The name comes last, so a client that sees it owned finds the objects already there.
      EXPECT_GE(sd_bus_request_name(bus, "org.freedesktop.systemd1", 0), 0);
    });
  }

 private:
  static int loadState(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                       sd_bus_error*) {
    return sd_bus_message_append(reply, "s", static_cast<const FakeUnit*>(userdata)->loadState.c_str());
  }
  static int environment(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                         sd_bus_error*) {
    int result = sd_bus_message_open_container(reply, 'a', "s");
    for (const std::string& entry : static_cast<const FakeUnit*>(userdata)->environment) {
      // The first failure is kept and stops further appends; with no entries the reply is an empty
      // array.
      if (result >= 0) result = sd_bus_message_append(reply, "s", entry.c_str());
    }
    return result >= 0 ? sd_bus_message_close_container(reply) : result;
  }
  // Offset 0 hands the getters the registered pointer unchanged, which their cast to FakeUnit
  // relies on.
  static inline const sd_bus_vtable unitVTable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_PROPERTY("LoadState", "s", loadState, 0, 0),
      SD_BUS_VTABLE_END,
  };
  static inline const sd_bus_vtable serviceVTable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_PROPERTY("Environment", "as", environment, 0, 0),
      SD_BUS_VTABLE_END,
  };

  // Declared before the peer, so it is destroyed after it: the bus objects point into this unit.
  FakeUnit unit_;
  BusPeer peer_;
};

}  // namespace vorbel::testing
