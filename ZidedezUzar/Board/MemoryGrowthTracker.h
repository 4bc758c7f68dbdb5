#pragma once
// Follows the memory of the top apps by memory over the last three minutes and forecasts the
// apps that grow steadily and fast enough to use up the machine's headroom within five
// minutes. Local AI runners are left out: their growth is their model loading.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/Board/MemoryGrowthForecast.h"
#include "ZidedezUzar/Snapshot/ProcessStats.h"

namespace vorbel {

class MemoryGrowthTracker {
 public:
  // The longest time left, in seconds, for which a forecast is given.
  static constexpr double horizon = 300;
  // The least growth within the last minute that makes a forecast: an app holding less memory
  // than this cannot have grown by it.
  static constexpr std::uint64_t leastGrowthBytes = std::uint64_t{1} << 30;

  // The family an app belongs to: its bundle identifier, else its name.
  static std::string key(const ProcessUsage& usage);

  // Takes one reading of the apps; one without a time, or not later than the last, is
  // ignored. A gap of more than 15 s starts afresh; only apps of this reading are kept.
  void add(const std::optional<ProcessStats>& processes);
  void reset();

  // Soonest first; equal times by id.
  std::vector<MemoryGrowthForecast> forecasts(std::uint64_t headroomBytes) const;

  bool operator==(const MemoryGrowthTracker&) const = default;

 private:
  struct Read {
    WallTime at;
    std::uint64_t bytes;
    bool operator==(const Read&) const = default;
  };
  struct Family {
    std::string name;
    std::vector<Read> reads;  // oldest first
    bool operator==(const Family&) const = default;
  };

  static std::optional<double> growthRate(const std::vector<Read>& reads);

  std::map<std::string, Family> families_;
  std::optional<WallTime> lastRead_;
};

}  // namespace vorbel
