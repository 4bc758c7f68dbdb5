#pragma once
// How the app asks the widget host to reload every widget timeline: one D-Bus signal without
// arguments on the session bus, "ReloadAllTimelines" of the interface
// "com.kelmora.vorbel.Widgets" at the object path "/com/kelmora/vorbel/Widgets". The app
// broadcasts it; every running widget host listens, whoever sent it (it only causes a re-read).
#include "Platform/Desktop/DBus/BusConnection.h"

#include <functional>
#include <memory>

namespace vorbel::WidgetReloadSignal {

inline constexpr const char* path = "/com/kelmora/vorbel/Widgets";
inline constexpr const char* interface = "com.kelmora.vorbel.Widgets";
inline constexpr const char* member = "ReloadAllTimelines";

// False when the bus cannot be reached or refuses the message.
bool send(const BusAddress& bus = BusAddress::session());
// Calls `reload` on the calling thread at each signal; none when the bus cannot be reached.
std::unique_ptr<BusSignal> listen(const BusAddress& bus, std::function<void()> reload);

}  // namespace vorbel::WidgetReloadSignal
