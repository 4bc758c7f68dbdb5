/*
 * Samples IOReport channels and turns successive samples into readings. makeReaders() decides how
 * many readers to build and which CLPC energy channels they may ask for; each constructor then
 * subscribes to the channels its parts need. read() takes one sample, keeps it with its time in
 * previous_, and decodes the difference from the one before, so the first successful sample yields
 * no reading. GPU memory in use is the exception: it comes from the sample itself. Power missing
 * from CLPC falls back to Energy Model channels inside the decoder.
 */
#include "MachineSensors/Sampling/IOReportReader.h"

#include <algorithm>
#include <map>

#include "MachineSensors/Sampling/IOReportDecoder.h"

namespace vorbel {
namespace {

// The lower 32 bits are zero, leaving room for an ID from the table to be joined with a bitwise
// or.
constexpr std::uint64_t cpuEnergyHigh = 0x0000001000000000;
constexpr std::uint64_t gpuEnergyHigh = 0x0000001900000000;
constexpr std::uint64_t aneHigh = 0x0000001800000000;

struct EnergyIDs {
  std::uint32_t cpu, gpu, ane;
};

const std::map<std::string, EnergyIDs, std::less<>>& clpcEnergyTable() {
  static const std::map<std::string, EnergyIDs, std::less<>> table{
      {"com.apple.driver.AppleT6000CLPCv3", {0x47479059, 0x4519BF1E, 0x9AAA17F8}},
      {"com.apple.driver.AppleT6002CLPC", {0xB501816B, 0x9E2C3E8B, 0x14D5A574}},
      {"com.apple.driver.AppleT6020CLPC", {0xE301CD75, 0x8F34CC7A, 0x7415FB0F}},
      {"com.apple.driver.AppleT6022CLPC", {0x76F5FD21, 0x90624499, 0x3C097307}},
      {"com.apple.driver.AppleT6030CLPC", {0xBE03A01A, 0x472D6C9C, 0xB8990C38}},
      {"com.apple.driver.AppleT6031CLPC", {0xD81E0084, 0x1085F98B, 0x313A3BE1}},
      {"com.apple.driver.AppleT6032CLPC", {0xF4A21308, 0x85E80513, 0x63DC8E25}},
      {"com.apple.driver.AppleT6041CLPC", {0x263CF1F0, 0x22E4CF59, 0x7849FB5C}},
      {"com.apple.driver.AppleT6050CLPC", {0xD3AB60BB, 0x27CD4CE5, 0x8C0F1C59}},
      {"com.apple.driver.AppleT6050dCLPC", {0x18B3010E, 0xEDECA11A, 0x188BD883}},
      {"com.apple.driver.AppleT8103CLPCv3", {0x2CDD31F2, 0x21BECF42, 0x0667FB81}},
      {"com.apple.driver.AppleT8112CLPC", {0xB5435137, 0x638D9D52, 0xEA089C36}},
      {"com.apple.driver.AppleT8122CLPC", {0x54B51C99, 0xCE2DD9DC, 0x960AFE2F}},
      {"com.apple.driver.AppleT8132CLPC", {0x4A854D94, 0x3B3E3B79, 0x1FF4A9EC}},
      {"com.apple.driver.AppleT8140CLPC", {0x9BF54436, 0xEF70589C, 0x569D941B}},
      {"com.apple.driver.AppleT8142CLPC", {0x43708744, 0x6A010933, 0xBC5EFDF0}},
      {"com.apple.driver.AppleT8152CLPC", {0x485D4BFC, 0x11784654, 0x9380C6BB}},
  };
  return table;
}

std::string missingPartsText(IOReportParts parts) {
  if (parts == IOReportParts::powerAndGPU()) return "power, GPU use or GPU memory";
  if (parts == IOReportParts::cpuClocks()) return "CPU clocks";
  return "power, clocks or GPU use";
}

}  // namespace

// A description to subscribe with, not a measurement, so unit and value are left blank. Group and
// subgroup are the ones IOReportDecoder::power() looks for.
IOReportChannel CLPCChannel::channel() const {
  return IOReportChannel{"CLPC", "Energy Counters", name, "", 0, {}};
}

IOReportReader::IOReportReader(IOReportParts parts, ChipLayout layout, bool pmgrEnergyFrozen,
                               std::vector<CLPCChannel> clpcChannels,
                               std::shared_ptr<IOReportChannelSource> source, const Clock& clock)
    : parts_(parts),
      source_(std::move(source)),
      layout_(std::move(layout)),
      pmgrEnergyFrozen_(pmgrEnergyFrozen),
      clock_(clock) {
  // A reader without the power part drops these, so expectsCLPC_ stays false and read() does not
  // report their absence.
  if (!parts_.contains(IOReportParts::powerAndGPU())) clpcChannels.clear();
  expectsCLPC_ = !clpcChannels.empty();
  // subscribe() uses parts_, source_ and pmgrEnergyFrozen_, so it must run after they are set, and
  // before the check of subscription_ below.
  subscribe(std::move(clpcChannels));
  if (!subscription_ && !source_->missingCounters()) {
    log_.error("IOReport subscription failed: no {}", missingPartsText(parts_));
  }
}

std::vector<std::unique_ptr<IOReportReader>> IOReportReader::makeReaders(
    std::shared_ptr<IOReportChannelSource> source, const ChipLayout& layout, int systemMajor,
    const Clock& clock) {
  const bool frozen = isPMGREnergyFrozen(systemMajor);
  const std::vector<CLPCChannel> clpc = clpcChannels(*source, systemMajor);
  std::vector<std::unique_ptr<IOReportReader>> readers;
  // With frozen counters, power and clocks get separate readers, each with its own subscription
  // and previous sample; otherwise one reader covers everything.
  if (frozen) {
    readers.push_back(std::make_unique<IOReportReader>(IOReportParts::powerAndGPU(), layout, true,
                                                       clpc, source, clock));
    readers.push_back(std::make_unique<IOReportReader>(IOReportParts::cpuClocks(), layout, true,
                                                       clpc, source, clock));
  } else {
    readers.push_back(
        std::make_unique<IOReportReader>(IOReportParts::all(), layout, false, clpc, source, clock));
  }
  return readers;
}

std::optional<std::array<std::pair<std::uint64_t, std::string>, 3>> IOReportReader::clpcEnergyIDs(
    const std::string& bundleID, int systemMajor) {
  // The table is used for this major version alone; another version, or an unknown bundle, gives
  // none and the caller goes on without CLPC channels.
  if (systemMajor != 27) return std::nullopt;
  const auto row = clpcEnergyTable().find(bundleID);
  if (row == clpcEnergyTable().end()) return std::nullopt;
  // For example, 0x47479059 joined with cpuEnergyHigh gives 0x1047479059.
  return std::array<std::pair<std::uint64_t, std::string>, 3>{
      std::pair<std::uint64_t, std::string>{row->second.cpu | cpuEnergyHigh, "CPU Energy"},
      {row->second.gpu | gpuEnergyHigh, "GPU Energy"},
      {row->second.ane | aneHigh, "ANE"}};
}

std::vector<CLPCChannel> IOReportReader::clpcChannels(IOReportChannelSource& source,
                                                      int systemMajor) {
  const Logger log("IOReportReader");
  const auto service = source.clpcService();
  if (!service || !service->bundleID) {
    if (!source.missingCounters()) {
      log.error("No AppleCLPC driver: CPU, GPU and Neural Engine power fall back to Energy Model");
    }
    return {};
  }
  const auto ids = clpcEnergyIDs(*service->bundleID, systemMajor);
  if (!ids) {
    log.error("No CLPC energy IDs for {} on macOS {}: power falls back to Energy Model",
              *service->bundleID, systemMajor);
    return {};
  }
  std::vector<CLPCChannel> channels;
  for (const auto& [id, name] : *ids) channels.push_back({service->entryID, id, name});
  return channels;
}

std::vector<IOReportReader::Group> IOReportReader::subscriptionGroups(IOReportParts parts) {
  const bool power = parts.contains(IOReportParts::powerAndGPU());
  const bool clocks = parts.contains(IOReportParts::cpuClocks());
  std::vector<Group> groups;
  if (power) groups.push_back({"Energy Model", std::nullopt});
  if (clocks) groups.push_back({"CPU Stats", "CPU Core Performance States"});
  if (power) groups.push_back({"GPU Stats", "GPU Performance States"});
  if (power) groups.push_back({"Internal Statistics", std::nullopt});
  return groups;
}

// Mirrors the name tests in IOReportDecoder::power(): an energy channel dropped here cannot reach
// them, so both must change together. "GPU Energy" is kept even when the other Energy Model
// counters are frozen.
bool IOReportReader::keepsChannel(const std::string& group, const std::string& name,
                                  bool includesEnergyModelCPU) {
  if (group == "Energy Model") {
    if (name == "GPU Energy") return true;
    return includesEnergyModelCPU && (name.ends_with("CPU Energy") || name.starts_with("ANE") ||
                                      name.starts_with("DRAM"));
  }
  if (group == "Internal Statistics") return name == "In use system memory";
  // The other groups are already narrowed by subgroup, so their channels all stay.
  return true;
}

void IOReportReader::subscribe(std::vector<CLPCChannel> clpcChannels) {
  std::vector<IOReportChannel> channels;
  for (const CLPCChannel& clpc : clpcChannels) channels.push_back(clpc.channel());
  bool internalStatistics = false;
  for (const Group& row : subscriptionGroups(parts_)) {
    const auto found = source_->channelsInGroup(row.group, row.subgroup);
    // A missing group costs only its own figures; the rest are still subscribed.
    if (!found) continue;
    for (const IOReportChannel& channel : *found) {
      if (!keepsChannel(row.group, channel.name, !pmgrEnergyFrozen_)) continue;
      channels.push_back(channel);
      if (row.group == "Internal Statistics") internalStatistics = true;
    }
  }
  if (parts_.contains(IOReportParts::powerAndGPU()) && !internalStatistics && !source_->missingCounters()) {
    log_.error("GPU driver's Internal Statistics channels not found: no GPU memory in use");
  }
  // With no channels subscription_ stays null and read() returns none each time.
  if (!channels.empty()) subscription_ = source_->subscribe(channels);
}

std::optional<IOReportReading> IOReportReader::read() {
  // Cleared first so that a failed read leaves no stale figure behind.
  gpuMemoryUsedBytes_.reset();
  if (!subscription_) return std::nullopt;
  std::optional<IOReportSample> sample = subscription_->sample();
  // previous_ is untouched here, so the next good sample is compared with the last good one over
  // the longer time.
  if (!sample) return std::nullopt;
  if (parts_.contains(IOReportParts::powerAndGPU())) {
    // Must happen before the sample is moved into previous_ below. The raw sample is needed
    // because a difference would give the change in memory, not the amount.
    gpuMemoryUsedBytes_ = IOReportDecoder::gpuMemoryUsedBytes(
        IOReportDecoder::channels(*sample, std::string("Internal Statistics")));
  }
  const Instant now = clock_.now();
  // Stores the new sample and takes out the old one in a single step. From here previous_ holds
  // the current sample, which is why it is the second argument of ioReportDelta().
  auto old = std::exchange(previous_, std::make_pair(std::move(*sample), now));
  if (!old) return std::nullopt;
  const IOReportSample delta = ioReportDelta(old->first, previous_->first);
  const double elapsed = seconds(now - old->second);
  const std::vector<IOReportChannel> channels = IOReportDecoder::channels(delta);
  // Reported once per reader, and only when there is a difference to look in.
  if (expectsCLPC_ && !hasLoggedMissingCLPC_ &&
      std::none_of(channels.begin(), channels.end(),
                   [](const IOReportChannel& c) { return c.group == "CLPC"; })) {
    hasLoggedMissingCLPC_ = true;
    log_.error("CLPC energy channels were asked for but IOReport returned none: the IDs may have moved");
  }
  const auto reading = IOReportDecoder::decode(channels, layout_.clusters, layout_.gpuTableMHz,
                                               pmgrEnergyFrozen_, elapsed);
  if (!reading) return std::nullopt;
  // decode() lists all clusters even for a reader without CPU channels, so the reading is limited
  // to this reader's parts.
  return reading->restricted(parts_);
}

}  // namespace vorbel
