#pragma once
// The named series of a machine's history: one number per sample for each chartable reading
// of a snapshot. A key's text id is how the history file names the series.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ZidedezUzar/Snapshot/CoreType.h"
#include "ZidedezUzar/History/IOReportParts.h"

namespace vorbel {

struct MetricsSnapshot;

class SeriesKey {
 public:
  // In declaration order; five cases carry a core type, cluster id, core index or fan index.
  enum class Case : std::uint8_t {
    cpuDieF, gpuDieF, cpuLoad, coreTypeShare, clusterLoad, clusterClockMHz, coreLoad,
    cpuThrottleClockMHz, cpuThrottleFullSpeedMHz, cpuThrottleLoad, thermalState, thermalPressure,
    lowPowerMode, gpuLoad, gpuClockMHz, gpuFullSpeedMHz, gpuMemoryUsedBytes, cpuWatts, gpuWatts,
    aneWatts, dramWatts, packageWatts, memoryPressure, memoryPressureLevel, memoryUsedBytes,
    memoryAppBytes, memoryWiredBytes, memoryCompressedBytes, memoryCachedBytes, swapUsedBytes,
    swapWriteBytesPerSecond, networkInBytesPerSecond, networkOutBytesPerSecond,
    diskReadBytesPerSecond, diskWriteBytesPerSecond, batteryWatts, tokensPerSecond, fanRPM,
  };

  // A case without payload; a payload case here is a programming error and stops the process.
  explicit SeriesKey(Case plainCase);

  // The load of one class of cores as a share of all cores; `general` has no share series.
  static SeriesKey coreTypeShare(CoreType type);
  static SeriesKey clusterLoad(std::string clusterID);
  static SeriesKey clusterClockMHz(std::string clusterID);
  static SeriesKey coreLoad(std::int64_t coreIndex);
  static SeriesKey fanRPM(std::int64_t fanIndex);

  Case kind() const { return case_; }
  std::optional<CoreType> coreType() const;            // of a coreTypeShare key
  const std::string& clusterID() const { return text_; }  // of a cluster key, else empty
  std::int64_t index() const { return number_; }          // of a core or fan key, else 0

  // "cpuDieF", "coreLoad.7", "clusterLoad.P0", "coreTypeShare.efficiency"...
  std::string id() const;
  // The key an id names, or none. Several texts can name one key ("coreLoad.3", "coreLoad.+3").
  static std::optional<SeriesKey> fromID(std::string_view id);

  // The IOReport readings the series depends on.
  IOReportParts ioReportParts() const;

  // Calls body(key, value) for every value the snapshot records, in a fixed order. Every value
  // is finite; a missing reading (or one the sampler held back) records nothing.
  static void forEachSample(const MetricsSnapshot& snapshot,
                            const std::function<void(const SeriesKey&, double)>& body);
  static std::unordered_map<SeriesKey, double> samples(const MetricsSnapshot& snapshot);

  bool operator==(const SeriesKey&) const = default;

 private:
  SeriesKey(Case kind, std::int64_t number, std::string text)
      : case_(kind), number_(number), text_(std::move(text)) {}

  Case case_;
  std::int64_t number_ = 0;  // core type (as its case number), core index or fan index
  std::string text_;         // cluster id
};

}  // namespace vorbel

template <>
struct std::hash<vorbel::SeriesKey> {
  std::size_t operator()(const vorbel::SeriesKey& key) const noexcept {
    std::size_t h = std::hash<std::string>{}(key.clusterID());
    h ^= std::hash<std::int64_t>{}(key.index()) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h ^ (static_cast<std::size_t>(key.kind()) << 56);
  }
};
