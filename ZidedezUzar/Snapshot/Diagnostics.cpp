/*
 * Builds the diagnostics text as a list of lines that is joined at the end. The lines of the facts
 * come first, then an empty one, then the state of the readings. Only the presence of a reading is
 * told, never its value.
 */
#include "ZidedezUzar/Snapshot/Diagnostics.h"

#include <utility>

#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel::Diagnostics {

std::string text(const FeedbackFacts& facts, const MetricsSnapshot* snapshot) {
  std::vector<std::string> lines = facts.lines();
  lines.emplace_back();
  lines.emplace_back("Readings:");
  if (!snapshot) {
    lines.emplace_back("  none yet");
  } else {
    const MetricsSnapshot& s = *snapshot;
    // Presence is all that counts here: a fan list that was read but is empty still shows as
    // "available".
    const std::pair<const char*, bool> readings[] = {
        {"CPU load", s.cpu.has_value()},
        {"Temperatures", s.temperatures.has_value()},
        {"Fans", s.fans.has_value()},
        {"Power", s.power.has_value()},
        {"GPU", s.gpu.has_value()},
        {"Memory", s.memory.has_value()},
        {"Swap", s.swap.has_value()},
        {"Network", s.network.has_value()},
        {"Disk", s.disk.has_value()},
        {"Disk activity", s.diskActivity.has_value()},
        {"Top apps", s.processes.has_value()},
        {"Thermal state", s.thermalState.has_value()},
        {"Thermal pressure", s.thermalPressure.has_value()},
        {"Battery", s.battery.has_value()},
        {"Ollama", s.ollama.has_value()},
        {"Local AI runners", s.runners.has_value()},
    };
    for (const auto& [label, present] : readings) {
      lines.push_back(std::string("  ") + label + ": " + (present ? "available" : "unavailable"));
    }
  }
  // Line breaks go between lines only, so the text does not end in one; the empty string added
  // above becomes the blank line.
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += lines[i];
  }
  return joined;
}

}  // namespace vorbel::Diagnostics
