#pragma once
// The power, GPU and clock reader: one subscription to the channels of the parts it serves,
// made once; every read samples them, takes the difference to the previous sample and
// decodes it. The reader serving power and GPU also keeps the GPU memory in use.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MachineSensors/Sampling/ChipLayout.h"
#include "MachineSensors/Sampling/IOReportChannelSource.h"
#include "MachineSensors/Sampling/IOReportReading.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/Log.h"
#include "ZidedezUzar/History/IOReportParts.h"

namespace vorbel {

// One CLPC energy channel as it is added to the subscription ahead of all others.
struct CLPCChannel {
  std::uint64_t driverID = 0;  // "DriverID": the CLPC service's registry entry id
  std::uint64_t channelID = 0;
  std::string name;  // "CPU Energy", "GPU Energy", "ANE"

  static constexpr std::int64_t unit = 0x0300007600000000;       // "IOReportChannelUnit"
  static constexpr std::int64_t channelType = 0x0000000100020001;  // in "LegendChannel"
  IOReportChannel channel() const;  // the record the subscription asks for
  bool operator==(const CLPCChannel&) const = default;
};

class IOReportReader {
 public:
  struct Group {
    std::string group;
    std::optional<std::string> subgroup;  // none: all subgroups
    bool operator==(const Group&) const = default;
  };

  IOReportReader(IOReportParts parts, ChipLayout layout, bool pmgrEnergyFrozen,
                 std::vector<CLPCChannel> clpcChannels,
                 std::shared_ptr<IOReportChannelSource> source,
                 const Clock& clock = ContinuousClock::shared());

  // The readers of a machine: two (power and GPU; CPU clocks) where the Energy Model's CPU
  // channels are frozen, else one for all parts. `systemMajor` is the running system's major
  // version.
  static std::vector<std::unique_ptr<IOReportReader>> makeReaders(
      std::shared_ptr<IOReportChannelSource> source, const ChipLayout& layout, int systemMajor,
      const Clock& clock = ContinuousClock::shared());

  std::optional<IOReportReading> read();

  IOReportParts parts() const { return parts_; }
  std::optional<std::uint64_t> gpuMemoryUsedBytes() const { return gpuMemoryUsedBytes_; }
  bool isSubscribed() const { return subscription_ != nullptr; }

  static std::vector<CLPCChannel> clpcChannels(IOReportChannelSource& source, int systemMajor);
  static std::optional<std::array<std::pair<std::uint64_t, std::string>, 3>> clpcEnergyIDs(
      const std::string& bundleID, int systemMajor);
  static bool isPMGREnergyFrozen(int systemMajor) { return systemMajor == 27; }
  static std::vector<Group> subscriptionGroups(IOReportParts parts);
  // Whether a channel of a group enters the subscription.
  static bool keepsChannel(const std::string& group, const std::string& name,
                           bool includesEnergyModelCPU);

 private:
  void subscribe(std::vector<CLPCChannel> clpcChannels);

  IOReportParts parts_;
  std::shared_ptr<IOReportChannelSource> source_;
  std::unique_ptr<IOReportSubscription> subscription_;
  ChipLayout layout_;
  bool pmgrEnergyFrozen_;
  bool expectsCLPC_ = false;
  bool hasLoggedMissingCLPC_ = false;
  const Clock& clock_;
  std::optional<std::pair<IOReportSample, Instant>> previous_;
  std::optional<std::uint64_t> gpuMemoryUsedBytes_;
  Logger log_{"IOReportReader"};
};

}  // namespace vorbel
