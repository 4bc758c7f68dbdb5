/*
 * Stamps the current levels first, then prunes and reads the times in one pass, so a level showing
 * now has age 0 and is held.
 */
#include "MonitorUI/FloatingPanel/HeatFilterHold.h"

#include <chrono>

namespace vorbel {

HeldLevels HeatFilterHold::update(const HeldLevels& current, WallTime at) {
  for (const auto& [item, level] : current) lastSeen[item][level] = at;
  HeldLevels held;
  for (auto it = lastSeen.begin(); it != lastSeen.end();) {
    std::erase_if(it->second, [&](const auto& seen) {
      const double age = std::chrono::duration<double>(at - seen.second).count();
      // At exactly 10 s a level is already dropped.
      return age >= holdSeconds || age < 0;
    });
    if (it->second.empty()) {
      it = lastSeen.erase(it);
      continue;
    }
    held[it->first] = it->second.rbegin()->first;  // the map is ordered calm < warm < hot
    ++it;
  }
  return held;
}

}  // namespace vorbel
