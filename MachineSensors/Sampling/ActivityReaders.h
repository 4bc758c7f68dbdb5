#pragma once
// Per-second rates of cumulative kernel counters: disk traffic of the whole physical disks,
// network traffic of the physical interfaces that are up and running, and pages swapped out.
// Each reader keeps its files open and its previous counters; see RateStep for the rules.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/RateStep.h"
#include "Platform/Base/Clock.h"
#include "ZidedezUzar/Snapshot/DiskActivity.h"
#include "ZidedezUzar/Snapshot/NetworkStats.h"
#include "ZidedezUzar/Snapshot/SwapActivity.h"

namespace vorbel {

// Cumulative bytes of one disk.
struct DiskCounters {
  std::uint64_t bytesRead = 0;
  std::uint64_t bytesWritten = 0;
  bool operator==(const DiskCounters&) const = default;
};

// Cumulative bytes of one interface, with a mark that changes whenever the link went down
// and up again (its counters may have restarted).
struct InterfaceCounters {
  std::uint64_t bytesIn = 0;
  std::uint64_t bytesOut = 0;
  std::int64_t lastChange = 0;
  bool operator==(const InterfaceCounters&) const = default;
};

using DiskCounterMap = std::map<std::string, DiskCounters>;
using InterfaceCounterMap = std::map<std::string, InterfaceCounters>;

// One device line of /proc/diskstats or /proc/net/dev: its name (a view into the text) and its
// byte counters, none when the line's numbers are malformed.
template <class Counters>
struct CounterLine {
  std::string_view name;
  std::optional<Counters> counters;
  bool operator==(const CounterLine&) const = default;
};

// Every device of /proc/diskstats in file order, with bytes read and written.
std::vector<CounterLine<DiskCounters>> parseDiskstats(std::string_view text);
// Every interface of /proc/net/dev in file order, with bytes received and sent (the change
// mark left 0). Names that cannot be a folder name (empty, ".", "..", with a "/") are left out.
std::vector<CounterLine<InterfaceCounters>> parseNetDev(std::string_view text);

// The rates themselves, apart from where the counters come from.
// A disk whose counters went back is left out of the interval; new disks too.
DiskActivity diskActivityBetween(const DiskCounterMap& previous, const DiskCounterMap& current,
                                 double seconds);
// An interface whose change mark moved is left out; any counter going back without one gives
// no rate at all.
std::optional<NetworkStats> networkBetween(const InterfaceCounterMap& previous,
                                           const InterfaceCounterMap& current, double seconds);

class DiskActivityReader {
 public:
  explicit DiskActivityReader(const std::filesystem::path& root = "/",
                              const Clock& clock = ContinuousClock::shared());
  std::optional<DiskActivity> read();

 private:
  std::optional<DiskCounterMap> counters();
  bool isWholeDisk(std::string_view name);

  std::filesystem::path root_;
  KernelFile diskstats_;
  std::map<std::string, bool, std::less<>> wholeDisks_;  // decided once per name
  RateStep<DiskCounterMap> rate_;
};

class NetworkReader {
 public:
  explicit NetworkReader(const std::filesystem::path& root = "/",
                         const Clock& clock = ContinuousClock::shared());
  ~NetworkReader();
  std::optional<NetworkStats> read();

 private:
  struct Interface;
  std::optional<InterfaceCounterMap> counters();

  std::filesystem::path root_;
  KernelFile netDev_;
  std::map<std::string, std::unique_ptr<Interface>, std::less<>> interfaces_;
  std::uint64_t reads_ = 0;
  RateStep<InterfaceCounterMap> rate_;
};

class SwapActivityReader {
 public:
  // `pageSize` 0 means the running system's.
  explicit SwapActivityReader(const std::filesystem::path& root = "/",
                              const Clock& clock = ContinuousClock::shared(),
                              std::uint64_t pageSize = 0);
  std::optional<SwapActivity> read();

 private:
  std::optional<std::uint64_t> pageSize_;
  KernelFile vmstat_;
  RateStep<std::uint64_t> rate_;
};

}  // namespace vorbel
