#pragma once
// The switches that decide whether live charts move at all: the launch argument that stops all
// chart motion for the process, and the environment value a host clears when its charts must
// stand still. Reduce motion is the view kit's own environment value.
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

// Environment value: whether the charts below may move (a floating panel passes its live flag).
struct ChartsLiveKey {
  using Value = bool;
  static Value defaultValue() { return true; }
};

}  // namespace vorbel
