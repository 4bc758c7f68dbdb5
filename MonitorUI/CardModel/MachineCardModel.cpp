/*
 * Turns one board entry into the finished values a card draws. make fetches the load histories and
 * hands them to build, which checks the entry at the given instant, derives the presence and takes
 * the name, looks and readings from that checked copy. Unless the presence is live, the snapshot
 * pointer stays null and the helpers turn it into missing readings. hasBattery and spokenTitle
 * later answer from the stored result.
 */
#include "MonitorUI/CardModel/MachineCardModel.h"

#include "ZidedezUzar/Board/MachineHeatReading.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatReading.h"

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

using Presence = MachineCardModel::Presence;

Presence presenceOf(const MachineEntry& entry) {
  switch (entry.status) {
    case MachineStatus::waiting: return Presence::waiting;
    // A live status without a snapshot counts as waiting, which is what lets build dereference the
    // snapshot whenever the presence is live.
    case MachineStatus::live: return entry.snapshot ? Presence::live : Presence::waiting;
    case MachineStatus::offline: return Presence::offline;
    case MachineStatus::notSetUp: return Presence::notSetUp;
  }
  return Presence::waiting;
}

std::string sublineOf(const MachineEntry& entry, Presence presence, const LastSeenFormat& format) {
  switch (presence) {
    case Presence::live:
    case Presence::waiting: return entry.info.detail;
    case Presence::notSetUp: return "Not set up";
    case Presence::offline:
      if (!entry.snapshot) return "Not seen yet";
      return "Last seen " + format.text(entry.snapshot->timestamp);
  }
  return entry.info.detail;
}

// Reads one figure from an optional part of the snapshot, named by a member pointer. The reader is
// called only when both the snapshot and the part exist, so the lambdas in build need no checks of
// their own.
template <class Part, class Read>
std::optional<double> read(const MetricsSnapshot* s, const std::optional<Part> MetricsSnapshot::*part, Read reader) {
  if (!s || !(s->*part)) return std::nullopt;
  return reader(*(s->*part));
}

CardReading cardReading(StatKind kind, std::optional<double> value, const ChipProfile& chip, bool calmIsWhite,
                        std::optional<MemoryPressureLevel> pressureLevel = std::nullopt) {
  return CardReading::from(StatReading::make(kind, value, chip, pressureLevel), calmIsWhite);
}

StatText meanFanSpeed(const MetricsSnapshot* s) {
  // The empty check also keeps the division below from dividing by zero. Fans at 1200 and 1800 rpm
  // total 3000 and give a mean of 1500.
  if (!s || !s->fans || s->fans->empty()) return StatText::missing();
  double total = 0;
  for (const FanReading& fan : *s->fans) total += fan.rpm;
  return StatFormat::rpmText(total / static_cast<double>(s->fans->size()));
}

}  // namespace

MachineCardModel MachineCardModel::make(const MachineEntry& entry, const HistoryStore* history, Instant now,
                                        const LastSeenFormat& lastSeenFormat) {
  std::vector<std::optional<double>> cpu, gpu;
  if (history) {
    cpu = history->lastSecondValues(sparklineSeconds, SeriesKey(SeriesKey::Case::cpuLoad));
    gpu = history->lastSecondValues(sparklineSeconds, SeriesKey(SeriesKey::Case::gpuLoad));
  }
  return build(entry, std::move(cpu), std::move(gpu), now, lastSeenFormat);
}

// The histories are taken by value so that a live card can move them into the model without
// copying.
MachineCardModel MachineCardModel::build(const MachineEntry& entry, std::vector<std::optional<double>> cpuLoadHistory,
                                         std::vector<std::optional<double>> gpuLoadHistory, Instant now,
                                         const LastSeenFormat& lastSeenFormat) {
  MachineCardModel m;
  // From here on only the checked copy is used; the reference and the snapshot pointer below point
  // into the model's own entry.
  m.entry = entry.checked(now);
  const MachineEntry& e = m.entry;
  m.presence = presenceOf(e);
  m.id = e.info.id;
  m.name = e.info.name;
  m.subline = sublineOf(e, m.presence, lastSeenFormat);
  // Only a live card shows readings, even when the board still holds an older snapshot.
  const MetricsSnapshot* s = m.presence == Presence::live ? &*e.snapshot : nullptr;
  const ChipProfile& chip = e.info.chip;

  switch (m.presence) {
    case Presence::waiting: m.status = StateLook::waiting(); m.pill = m.status; break;
    case Presence::offline: m.status = StateLook::offline(); m.pill = m.status; break;
    // Borrows the offline look but leaves the pill empty, so spokenTitle falls through to the "Not
    // set up" subline.
    case Presence::notSetUp: m.status = StateLook::offline(); break;
    case Presence::live:
      if (auto heat = machineHeatReading(*s, chip)) {
        m.status = StateLook::of(*heat);
        m.pill = m.status;
      } else {
        // A live machine whose snapshot yields no heat reading also gets no pill.
        m.status = StateLook::noReading();
      }
      break;
  }

  // Temperatures pass false, so a calm one keeps its level's colour, while calm loads and memory
  // pressure are drawn in the primary text colour.
  m.cpuTemp = cardReading(StatKind::cpuTemp, read(s, &MetricsSnapshot::temperatures, [](auto& t) { return t.cpuDieF; }), chip, false);
  m.gpuTemp = cardReading(StatKind::gpuTemp, read(s, &MetricsSnapshot::temperatures, [](auto& t) { return t.gpuDieF; }), chip, false);
  m.cpuLoad = cardReading(StatKind::cpuLoad, StatFormat::sane(read(s, &MetricsSnapshot::cpu, [](auto& c) { return c.overallLoad(); })),
                          chip, true);
  m.gpuLoad = cardReading(StatKind::gpuLoad, StatFormat::sane(read(s, &MetricsSnapshot::gpu, [](auto& g) { return g.load; })), chip, true);
  // Stays empty without a memory part, so the reading is then made from a missing value and no
  // pressure level.
  std::optional<MemoryPressureLevel> pressureLevel;
  if (s && s->memory) pressureLevel = s->memory->pressureLevel;
  m.memoryPressure = cardReading(StatKind::memoryPressure, read(s, &MetricsSnapshot::memory, [](auto& mem) { return mem.pressure; }),
                                 chip, true, pressureLevel);
  m.fans = meanFanSpeed(s);

  if (s && s->memory) {
    m.memoryUsedAmount = StatFormat::memory(s->memory->usedBytes);
    m.memoryUsed = *m.memoryUsedAmount + " used";
    const auto pressure = StatFormat::sane(s->memory->pressure);
    // A pressure of 1.2 fills the bar to 1.0, and an absent one leaves it at 0.
    m.memoryBar = pressure ? std::clamp(*pressure, 0.0, 1.0) : 0;
  }
  m.networkDown = StatFormat::networkRateText(read(s, &MetricsSnapshot::network, [](auto& n) { return std::optional(n.bytesInPerSecond); }));
  m.networkUp = StatFormat::networkRateText(read(s, &MetricsSnapshot::network, [](auto& n) { return std::optional(n.bytesOutPerSecond); }));
  m.diskFree = (s && s->disk) ? StatFormat::diskText(s->disk->freeBytes) : StatText::missing();

  // For any other presence the histories are dropped and stay empty, in step with
  // sparklinesAreFlat.
  if (s) {
    m.cpuLoadHistory = std::move(cpuLoadHistory);
    m.gpuLoadHistory = std::move(gpuLoadHistory);
  }
  return m;
}

std::string MachineCardModel::spokenTitle() const {
  // The first caption found wins: the pill's word, then the as-of text, then the subline. A pill
  // without a word does not stop the search.
  if (pill) {
    if (auto word = pill->word()) return name + ", " + *word;
  }
  if (asOfText) return name + ", " + *asOfText;
  if (presence == Presence::notSetUp) return name + ", " + subline;
  return name;
}

std::optional<bool> MachineCardModel::hasBattery() const {
  // None means the answer is unknown; false means a live snapshot that reports no battery.
  if (entry.status != MachineStatus::live || !entry.snapshot) return std::nullopt;
  return entry.snapshot->battery.has_value();
}

}  // namespace vorbel
