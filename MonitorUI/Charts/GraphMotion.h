#pragma once
// The switch that stops all chart motion for the process: a launch argument. Hosts stop their
// own subtree with the charts-live environment value, and reduce motion stops everything.
#include <string>
#include <string_view>
#include <vector>

namespace vorbel {

namespace GraphMotion {

inline constexpr std::string_view offArgument = "-graphMotionOff";

// True unless an argument equals "-graphMotionOff" as a whole.
bool isOn(const std::vector<std::string>& arguments);

// Decided once per process, on first use, from the process's own arguments; thread-safe.
bool isOn();

}  // namespace GraphMotion


}  // namespace vorbel
