/*
 * Replaces the apps in the top lists with a fixed set of stock ones. A first pass gives each pid a
 * slot, and a second rewrites every list through that shared map, so an app looks the same
 * wherever it appears.
 */
#include "ZidedezUzar/Snapshot/ProcessStats.h"

#include <unordered_map>

namespace vorbel {

const std::array<std::pair<std::string_view, std::string_view>, 12> ProcessStats::neutralApps{{
    {"Safari", "com.apple.Safari"},
    {"Mail", "com.apple.mail"},
    {"Music", "com.apple.Music"},
    {"Xcode", "com.apple.dt.Xcode"},
    {"Finder", "com.apple.finder"},
    {"Notes", "com.apple.Notes"},
    {"Calendar", "com.apple.iCal"},
    {"Photos", "com.apple.Photos"},
    {"Maps", "com.apple.Maps"},
    {"Messages", "com.apple.MobileSMS"},
    {"Preview", "com.apple.Preview"},
    {"Terminal", "com.apple.Terminal"},
}};

ProcessStats ProcessStats::withNeutralNames() const {
  static const std::vector<ProcessUsage> none;
  const std::vector<ProcessUsage>* lists[] = {&topByCPU, &topByMemory, &topByDisk,
                                              topByGPU ? &*topByGPU : &none};
  std::unordered_map<std::int32_t, std::size_t> slots;  // pid to slot, from 1
  for (const auto* list : lists) {
    for (const auto& usage : *list) {
      if (slots.size() == neutralApps.size()) break;
      // A pid already seen keeps its slot: pids 40, 7, 40 take slots 1, 2 and 1 again.
      slots.try_emplace(usage.pid, slots.size() + 1);
    }
  }
  const auto neutral = [&slots](const std::vector<ProcessUsage>& list) {
    std::vector<ProcessUsage> mapped;
    for (const auto& usage : list) {
      const auto slot = slots.find(usage.pid);
      // Apps met after the twelve slots ran out are dropped, so a list can come back shorter.
      if (slot == slots.end()) continue;
      const auto& [name, bundleID] = neutralApps[slot->second - 1];
      ProcessUsage copy = usage;
      copy.pid = static_cast<std::int32_t>(slot->second);
      copy.name = name;
      copy.bundleID = std::string(bundleID);
      mapped.push_back(std::move(copy));
    }
    return mapped;
  };
  // Leftovers pass through unchanged, while readAt and allApps are left empty.
  ProcessStats copy{neutral(topByCPU), neutral(topByMemory), neutral(topByDisk), leftovers,
                    std::nullopt, std::nullopt, std::nullopt};
  if (topByGPU) copy.topByGPU = neutral(*topByGPU);
  return copy;
}

}  // namespace vorbel
