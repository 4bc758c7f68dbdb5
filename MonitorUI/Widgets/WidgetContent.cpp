/*
 * Turns the shared file, a style and a moment into the data a widget draws. Each style machine is
 * looked up in the file and becomes a card, then the first card decides whether the data has an
 * age or the application counts as stopped, and last the model for the layout is filled from that
 * card. The rings are not stored but made from the first card on request.
 */
#include "MonitorUI/Widgets/WidgetContent.h"

#include "Platform/Base/Clock.h"

namespace vorbel {

namespace {

using Series = std::optional<std::vector<std::optional<double>>>;
using Case = WidgetStyle::Layout::Case;

// A machine marked as made up counts as missing, so its card waits instead of showing invented
// numbers.
const SharedMachine* sharedMachine(const std::optional<SharedSnapshotFile>& file, const MachineInfo& info) {
  if (!file) return nullptr;
  const SharedMachine* found = file->machine(info.id);
  return found && !found->isMadeUp ? found : nullptr;
}

// A machine missing from the file gives a waiting entry even when the file is stale or absent, so
// having no file does not by itself make a machine offline. Staleness turns the status of a
// machine that was found into offline, except for one not set up.
MachineEntry entryOf(const MachineInfo& styleMachine, const SharedMachine* shared, bool isStale) {
  if (!shared) return {styleMachine, MachineStatus::waiting, std::nullopt, std::nullopt};
  MachineStatus status = shared->status;
  if (isStale && status != MachineStatus::notSetUp) status = MachineStatus::offline;
  return {shared->info, status, shared->snapshot, std::nullopt};
}

void markOld(MachineCardModel& card, const std::string& asOfText) {
  card.status = StateLook::oldReading();
  card.pill = std::nullopt;
  card.isOldReading = true;
  card.asOfText = asOfText;
  for (CardReading* reading : {&card.cpuTemp, &card.gpuTemp, &card.cpuLoad, &card.gpuLoad, &card.memoryPressure})
    reading->isOld = true;
}

Series lastHourOf(const SharedMachine* shared, WidgetStat stat) {
  if (!shared || !shared->lastHour) return std::nullopt;
  auto it = shared->lastHour->find(stat);
  if (it == shared->lastHour->end()) return std::nullopt;
  return it->second;
}

}  // namespace

WidgetContent::WidgetContent(const std::optional<SharedSnapshotFile>& file, const WidgetStyle& style, WallTime now)
    : WidgetContent(file, style, now, LastSeenFormat::currentShortTime()) {}

WidgetContent::WidgetContent(const std::optional<SharedSnapshotFile>& file, const WidgetStyle& style, WallTime now,
                             const LastSeenFormat& timeFormat)
    : style(style) {
  const bool isStale = !file || file->isOld(now);
  std::vector<const SharedMachine*> shared;
  // Read once, so that the cards of one widget are all built for the same instant.
  const Instant clockNow = ContinuousClock::shared().now();
  for (const MachineInfo& info : style.machines) {
    const SharedMachine* machine = sharedMachine(file, info);
    shared.push_back(machine);
    cards.push_back(MachineCardModel::build(entryOf(info, machine, isStale), machine ? machine->cpuLoad : OptionalSeries{},
                                            machine ? machine->gpuLoad : OptionalSeries{}, clockNow, timeFormat));
  }
  if (cards.empty()) return;
  const MachineCardModel& first = cards.front();

  // The age is the file's, not a machine's: written at 12:00:00 it is old from 12:05:00 on, as
  // exactly 300 seconds already count. All cards are then marked, though the first one alone is
  // tested.
  if (file && first.presence == MachineCardModel::Presence::live) {
    age = WidgetAge{file->writtenAt, now - file->writtenAt >= WidgetAge::oldAfter};
    if (age->isOld) {
      const std::string asOfText = "As of " + timeFormat.text(file->writtenAt);
      for (MachineCardModel& card : cards) markOld(card, asOfText);
    }
  }
  if (first.presence == MachineCardModel::Presence::offline) {
    std::optional<std::string> lastReading;
    if (first.entry.snapshot) lastReading = timeFormat.textAt(first.entry.snapshot->timestamp, now);
    stopped = WidgetStopped::notRunning(lastReading);
  }

  // The layout models are built from the card, so this has to come after markOld; built earlier
  // they would miss the old marks.
  const MachineCardModel& card = cards.front();
  const SharedMachine* machine = shared.front();
  switch (style.layout.kind) {
    case Case::stat: stat.emplace(style.layout.stat, card, lastHourOf(machine, style.layout.stat)); break;
    case Case::cores: cores.emplace(card, machine ? machine->coreHour : std::nullopt); break;
    case Case::power: power.emplace(card, lastHourOf(machine, WidgetStat::power)); break;
    case Case::memory: memory.emplace(card, lastHourOf(machine, WidgetStat::memoryPressure)); break;
    case Case::heat: heat.emplace(card, machine ? machine->heatRibbon : std::nullopt); break;
    case Case::large:
      for (WidgetStat s : widgetHourStats) hours.emplace_back(s, card, lastHourOf(machine, s));
      break;
    case Case::small:
    case Case::rings:
    case Case::medium: break;
  }
}

std::optional<RingsModel> WidgetContent::rings() const {
  if (cards.empty()) return std::nullopt;
  return RingsModel::make(cards.front());
}

std::optional<std::string> WidgetContent::firstMachineName() const {
  if (cards.empty()) return std::nullopt;
  return cards.front().name;
}

}  // namespace vorbel
