/*
 * Turns running totals from /proc into rates for disks, network and swapping. Each reader's read()
 * takes a fresh set of counters and hands it to its rate_, together with a function that compares
 * an earlier set with a later one over the seconds between them. The parsers keep a named line
 * whose numbers cannot be read, with empty counters, and the readers then narrow the lines to
 * whole disks and to running physical interfaces.
 */
#include "MachineSensors/Sampling/ActivityReaders.h"

#include <unistd.h>

#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel {
namespace {

namespace fs = std::filesystem;

// /proc/diskstats counts sectors of 512 bytes whatever the device's own sector size.
constexpr std::uint64_t diskstatsSectorBytes = 512;
constexpr unsigned interfaceUp = 0x1;        // IFF_UP
constexpr unsigned interfaceLoopback = 0x8;  // IFF_LOOPBACK

}  // namespace

// Adds up the growth of disks found in both samples. A disk that has just appeared adds nothing,
// as its whole total would otherwise show up as one burst. `seconds` is the divisor and must be
// above zero.
DiskActivity diskActivityBetween(const DiskCounterMap& previous, const DiskCounterMap& current,
                                 double seconds) {
  std::uint64_t read = 0, written = 0;
  for (const auto& [name, now] : current) {
    const auto was = previous.find(name);
    if (was == previous.end()) continue;
    // A counter that fell has started again, and the unsigned difference would wrap to a huge
    // number. Only this disk is skipped; the others still count.
    if (now.bytesRead < was->second.bytesRead || now.bytesWritten < was->second.bytesWritten) {
      continue;
    }
    read += now.bytesRead - was->second.bytesRead;
    written += now.bytesWritten - was->second.bytesWritten;
  }
  return {static_cast<double>(read) / seconds, static_cast<double>(written) / seconds};
}

std::optional<NetworkStats> networkBetween(const InterfaceCounterMap& previous,
                                           const InterfaceCounterMap& current, double seconds) {
  std::uint64_t in = 0, out = 0;
  for (const auto& [name, now] : current) {
    const auto was = previous.find(name);
    // A different change mark means the link dropped or came back between the samples, so the
    // interface is left out even if its counters rose.
    if (was == previous.end() || was->second.lastChange != now.lastChange) continue;
    if (now.bytesIn < was->second.bytesIn || now.bytesOut < was->second.bytesOut) {
      // Unlike with disks, one counter running backwards voids the whole sample, not just this
      // interface.
      return std::nullopt;
    }
    in += now.bytesIn - was->second.bytesIn;
    out += now.bytesOut - was->second.bytesOut;
  }
  return NetworkStats{static_cast<double>(in) / seconds, static_cast<double>(out) / seconds};
}

std::vector<CounterLine<DiskCounters>> parseDiskstats(std::string_view text) {
  std::vector<CounterLine<DiskCounters>> lines;
  while (!text.empty()) {
    std::string_view line = KernelText::nextLine(text);
    KernelText::nextWord(line);  // major
    KernelText::nextWord(line);  // minor
    const std::string_view name = KernelText::nextWord(line);
    // A blank line or one with fewer than three words has no name and is skipped.
    if (name.empty()) continue;
    // reads, merged, sectors read, ms, writes, merged, sectors written: only the sectors are
    // turned into numbers.
    std::string_view fields[7];
    for (auto& field : fields) field = KernelText::nextWord(line);
    const auto read = KernelText::unsignedNumber(fields[2]);
    const auto written = KernelText::unsignedNumber(fields[6]);
    CounterLine<DiskCounters>& entry = lines.emplace_back(CounterLine<DiskCounters>{name, {}});
    // Both numbers or neither: if one is unreadable the counters stay empty. A count of 2048
    // sectors becomes 1,048,576 bytes.
    if (read && written) entry.counters = {*read * diskstatsSectorBytes, *written * diskstatsSectorBytes};
  }
  return lines;
}

std::vector<CounterLine<InterfaceCounters>> parseNetDev(std::string_view text) {
  std::vector<CounterLine<InterfaceCounters>> lines;
  while (!text.empty()) {
    const std::string_view line = KernelText::nextLine(text);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;  // the two header lines
    const std::string_view name = KernelText::trimmed(line.substr(0, colon));
    // The name later becomes a folder name under sys/class/net, so one that would lead elsewhere
    // is dropped.
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
      continue;
    }
    // bytes packets errs drop fifo frame compressed multicast | bytes ...: only the bytes are
    // turned into numbers.
    std::string_view rest = line.substr(colon + 1);
    std::string_view words[9];
    for (auto& word : words) word = KernelText::nextWord(rest);
    const auto in = KernelText::unsignedNumber(words[0]);
    const auto out = KernelText::unsignedNumber(words[8]);
    CounterLine<InterfaceCounters>& entry =
        lines.emplace_back(CounterLine<InterfaceCounters>{name, {}});
    // The change mark is 0 for now, since this text has none; NetworkReader::counters() puts in
    // the real one.
    if (in && out) entry.counters = {*in, *out, 0};
  }
  return lines;
}

// Disk activity ---------------------------------------------------------------------------

DiskActivityReader::DiskActivityReader(const fs::path& root, const Clock& clock)
    : root_(root), diskstats_(root / "proc/diskstats"), rate_(clock) {}

std::optional<DiskActivity> DiskActivityReader::read() {
  return rate_.step(counters(), [](const DiskCounterMap& was, const DiskCounterMap& now,
                                   double seconds) -> std::optional<DiskActivity> {
    return diskActivityBetween(was, now, seconds);
  });
}

// A whole physical disk is listed in /sys/block and has a device behind it; partitions,
// loop, RAM, zram and device-mapper disks do not.
bool DiskActivityReader::isWholeDisk(std::string_view name) {
  // Answers are kept by name, so the file system is asked only the first time a name turns up.
  const auto known = wholeDisks_.find(name);
  if (known != wholeDisks_.end()) return known->second;
  std::error_code error;
  // With an error code passed in, a failed check gives false instead of throwing.
  const bool whole = fs::exists(root_ / "sys/block" / name / "device", error);
  wholeDisks_.emplace(std::string(name), whole);
  return whole;
}

std::optional<DiskCounterMap> DiskActivityReader::counters() {
  const auto text = diskstats_.read();
  if (!text) return std::nullopt;
  DiskCounterMap disks;
  for (const auto& [name, counters] : parseDiskstats(*text)) {
    // Partitions must stay out because their traffic is already part of the whole disk's: counting
    // sda and sda1 would double it. Testing the counters first spares a lookup for lines without
    // numbers.
    if (counters && isWholeDisk(name)) disks[std::string(name)] = *counters;
  }
  return disks;
}

// Network ---------------------------------------------------------------------------------

// The sysfs attributes of one interface, kept open while the interface is listed.
struct NetworkReader::Interface {
  bool physical = false;
  std::uint64_t listedIn = 0;  // the read that last listed it
  KernelFile flags;
  KernelFile operstate;
  KernelFile carrierChanges;

  explicit Interface(const fs::path& folder, bool physical)
      : physical(physical),
        flags(folder / "flags"),
        operstate(folder / "operstate"),
        carrierChanges(folder / "carrier_changes") {}

  // Up and running and not a loopback; the change mark when it is.
  std::optional<std::int64_t> runningChangeMark() {
    const auto flagText = flags.read();
    if (!flagText) return std::nullopt;
    unsigned long value = 0;
    // stoul throws on text without digits and on numbers out of range; such an interface counts as
    // not running.
    try {
      value = std::stoul(std::string(KernelText::trimmed(*flagText)), nullptr, 16);
    } catch (...) {
      return std::nullopt;
    }
    // The flags are bits: 0x1003 has 0x1 set and 0x8 clear and passes, while 0x9 is a loopback and
    // is refused.
    if (!(value & interfaceUp) || (value & interfaceLoopback)) return std::nullopt;
    const auto state = operstate.read();
    if (!state || KernelText::trimmed(*state) != "up") return std::nullopt;
    const auto changes = carrierChanges.read();
    // A change count that cannot be read becomes 0 instead of ruling the interface out.
    return changes ? KernelText::signedNumber(*changes).value_or(0) : 0;
  }
};

NetworkReader::NetworkReader(const fs::path& root, const Clock& clock)
    : root_(root), netDev_(root / "proc/net/dev"), rate_(clock) {}

// Defined here, where Interface is complete, because deleting the owned interfaces needs the full
// type.
NetworkReader::~NetworkReader() = default;

std::optional<NetworkStats> NetworkReader::read() {
  return rate_.step(counters(), [](const InterfaceCounterMap& was, const InterfaceCounterMap& now,
                                   double seconds) { return networkBetween(was, now, seconds); });
}

std::optional<InterfaceCounterMap> NetworkReader::counters() {
  const auto text = netDev_.read();
  if (!text) return std::nullopt;
  InterfaceCounterMap result;
  // Interfaces are stamped with this number as they are met, which reveals both a repeated line
  // and, at the end, the ones no longer listed.
  const std::uint64_t read = ++reads_;
  for (const auto& [name, counters] : parseNetDev(*text)) {
    auto known = interfaces_.find(name);
    if (known == interfaces_.end()) {
      const fs::path folder = root_ / "sys/class/net" / name;
      std::error_code error;
      // Whether there is a device behind it is settled when the interface first appears. One that
      // vanished and came back is a new entry and is checked again.
      known = interfaces_.emplace(std::string(name), std::make_unique<Interface>(folder, fs::exists(folder / "device", error))).first;
    }
    Interface& current = *known->second;
    // The kernel may list an interface twice while interfaces come and go during the read:
    // its first line stands.
    if (current.listedIn == read) continue;
    current.listedIn = read;
    // Comes after the stamp, so a virtual interface keeps its entry and is not looked up anew on
    // each read.
    if (!current.physical) continue;
    const auto mark = current.runningChangeMark();
    // An interface left out of this sample has no earlier value in the next comparison, so
    // networkBetween() skips it there once it runs again.
    if (!mark || !counters) continue;
    result[std::string(name)] = {counters->bytesIn, counters->bytesOut, *mark};
  }
  // Interfaces that vanished close their files.
  std::erase_if(interfaces_, [read](const auto& entry) { return entry.second->listedIn != read; });
  return result;
}

// Swap activity ---------------------------------------------------------------------------

SwapActivityReader::SwapActivityReader(const fs::path& root, const Clock& clock,
                                       std::uint64_t pageSize)
    : vmstat_(root / "proc/vmstat"), rate_(clock) {
  // A page size of 0 asks for the system's own. If that fails too, pageSize_ is not set here.
  if (pageSize == 0) {
    const long system = ::sysconf(_SC_PAGESIZE);
    if (system > 0) pageSize = static_cast<std::uint64_t>(system);
  }
  if (pageSize > 0) pageSize_ = pageSize;
}

std::optional<SwapActivity> SwapActivityReader::read() {
  std::optional<std::uint64_t> swapouts;
  // Without a page size the count could not be turned into bytes, so vmstat is not even read.
  if (pageSize_) {
    if (const auto text = vmstat_.read()) swapouts = KernelText::keyedNumber(*text, "pswpout ");
  }
  return rate_.step(swapouts, [this](std::uint64_t was, std::uint64_t now,
                                     double seconds) -> std::optional<SwapActivity> {
    // Checked before subtracting, since the unsigned difference would wrap.
    if (now < was) return std::nullopt;
    // With pages of 4096 bytes, 512 more pages swapped out over 2 seconds give 1,048,576 bytes per
    // second.
    return SwapActivity{static_cast<double>((now - was) * *pageSize_) / seconds};
  });
}

}  // namespace vorbel
