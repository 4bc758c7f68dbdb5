/*
 * Spaces out the disk and IOReport reads by tick number and keeps earlier results for the ticks
 * between. Disk state lives in the pacer: a full read sets an anchor, raw reads shift it, and both
 * feed the rule that decides whether raw reads go on. IOReport state lives in the caller's pacers,
 * which must be passed again on the next tick for a reading to carry over.
 */
#include "MachineSensors/Sampling/SamplingPacers.h"

#include <algorithm>

#include "MachineSensors/Sampling/IOReportDemand.h"

namespace vorbel {
namespace {

constexpr std::int64_t capacityEvery = 60;
constexpr std::int64_t rawFreeEvery = 5;
constexpr std::int64_t ioReportEvery = 5;

// Caps instead of casting, since a value above INT64_MAX would turn negative and upset the
// differences below.
std::int64_t asSigned(std::uint64_t value) {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(value, INT64_MAX));
}

}  // namespace

void DiskReadPacer::update(std::int64_t tick, const std::function<std::optional<DiskStats>()>& disk,
                           const std::function<std::optional<std::uint64_t>()>& diskFreeRaw,
                           const WallClock& wallClock) {
  // The full read wins when both are due: while space is falling, raw reads run at ticks 5 to 55
  // and tick 60 reads everything. Without a value, each tick tries a full read.
  if (!value || tick % capacityEvery == 0) {
    readCapacity(disk);
  } else if (isFalling && tick % rawFreeEvery == 0) {
    readRawFree(diskFreeRaw, wallClock);
  }
}

void DiskReadPacer::readCapacity(const std::function<std::optional<DiskStats>()>& disk) {
  const std::optional<std::uint64_t> previousRaw = value ? value->rawFreeBytes : std::nullopt;
  // A failed read clears the value and the anchor together, so the previous raw figure has to be
  // saved before this line.
  value = disk ? disk() : std::nullopt;
  anchor = value;
  if (previousRaw && value && value->rawFreeBytes) {
    applyFallingRule(*previousRaw, *value->rawFreeBytes);
  }
}

// Shifts from the anchor, not from the last estimate. With an anchor of 100 GB free and 90 GB raw,
// a raw read of 89 GB gives 99 GB free. A failed read leaves the old value standing.
void DiskReadPacer::readRawFree(const std::function<std::optional<std::uint64_t>()>& diskFreeRaw,
                                const WallClock& wallClock) {
  if (!value || !anchor || !anchor->rawFreeBytes || !value->rawFreeBytes) return;
  const std::uint64_t previousRaw = *value->rawFreeBytes;
  const std::optional<std::uint64_t> raw = diskFreeRaw ? diskFreeRaw() : std::nullopt;
  if (!raw) return;
  // The anchor's free space shifted by how much the raw free space moved since the anchor.
  const std::int64_t free = asSigned(anchor->freeBytes) +
                            (asSigned(*raw) - asSigned(*anchor->rawFreeBytes));
  value = DiskStats{.freeBytes = free < 0 ? 0 : static_cast<std::uint64_t>(free),
                    .totalBytes = value->totalBytes,
                    .readAt = wallClock.now(),
                    .rawFreeBytes = raw};
  applyFallingRule(previousRaw, *raw);
}

// A drop of at least 20,000,000 bytes between two reads starts or prolongs falling and restarts
// the calm count; the sixth calm read in a row ends it. Comparing first keeps the unsigned
// subtraction from wrapping.
void DiskReadPacer::applyFallingRule(std::uint64_t previousRaw, std::uint64_t newRaw) {
  if (newRaw < previousRaw && previousRaw - newRaw >= fallBytes) {
    isFalling = true;
    calmReads = 0;
  } else if (isFalling) {
    calmReads += 1;
    if (calmReads >= calmReadsToSettle) isFalling = false;
  }
}

PacedIOReport readIOReport(const std::vector<IOReportSource>& sources,
                           std::vector<IOReportPacer>& pacers, const IOReportDemand* demand,
                           std::int64_t tick) {
  PacedIOReport result;
  std::vector<std::pair<IOReportParts, std::optional<IOReportReading>>> pairs;
  pairs.reserve(sources.size());
  // Source and pacer are paired by index, so a source beyond the end of `pacers` is neither read
  // nor merged.
  for (std::size_t i = 0; i < sources.size() && i < pacers.size(); ++i) {
    const IOReportSource& source = sources[i];
    const bool wanted = !demand || demand->wants(source.parts);
    std::optional<IOReportReading> reading;
    if (wanted || !pacers[i].last || tick % ioReportEvery == 0) {
      reading = source.read ? source.read() : std::nullopt;
      // A failed read is stored too, which makes the source due again on the next call.
      pacers[i].last = reading;
    } else {
      reading = pacers[i].last;
      result.held = result.held | source.parts;
    }
    pairs.emplace_back(source.parts, std::move(reading));
  }
  result.reading = IOReportReading::merged(pairs);
  return result;
}

}  // namespace vorbel
