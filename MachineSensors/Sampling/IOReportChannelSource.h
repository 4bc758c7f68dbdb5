#pragma once
// Where the IOReport readers get their channels: the channels of a group, a subscription that
// samples a chosen set of them, and the registry facts of the CLPC driver. Samples carry
// cumulative counters; the difference of two samples is `ioReportDelta`.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MachineSensors/Sampling/IOReportChannel.h"

namespace vorbel {

class IOReportSubscription {
 public:
  virtual ~IOReportSubscription() = default;
  // One sample of the subscribed channels; none when sampling failed.
  virtual std::optional<IOReportSample> sample() = 0;
};

class IOReportChannelSource {
 public:
  struct CLPCService {
    std::uint64_t entryID = 0;
    std::optional<std::string> bundleID;  // "CFBundleIdentifier"
  };

  virtual ~IOReportChannelSource() = default;
  // The channels of a group (of one subgroup when given); none when there is no such group.
  virtual std::optional<std::vector<IOReportChannel>> channelsInGroup(
      const std::string& group, const std::optional<std::string>& subgroup) = 0;
  // A subscription to the given channels; none when it cannot be made.
  virtual std::unique_ptr<IOReportSubscription> subscribe(
      const std::vector<IOReportChannel>& channels) = 0;
  // The "AppleCLPC" driver; none where there is no such driver.
  virtual std::optional<CLPCService> clpcService() { return std::nullopt; }
  // What this machine lacks, in its own words, when the source can tell (its readers then keep
  // quiet about the channels it does not offer); none when the readers tell it themselves.
  virtual std::optional<std::vector<std::string>> missingCounters() const { return std::nullopt; }
};

// Per channel the change from `previous` to `current`: values and state residencies
// subtracted. Channels missing from `previous`, or whose states changed shape, are left out.
IOReportSample ioReportDelta(const IOReportSample& previous, const IOReportSample& current);

}  // namespace vorbel
