/*
 * Turns a machine card and its hourly means into what the cores widget shows and speaks. The
 * constructor settles everything once: the bar groups come from the live snapshot when there is
 * one, and the means are kept only beside such a snapshot. The text methods then just read those
 * fields, and both ask first whether there are real loads.
 */
#include "MonitorUI/Widgets/CoresWidgetModel.h"

#include "MonitorUI/Widgets/StatWidgetModel.h"
#include "MonitorUI/Widgets/WidgetTheme.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <algorithm>

namespace vorbel {

const std::string& Theme::CoresWidget::title() {
  static const std::string text = name(StatKind::coreLoads).full();
  return text;
}

CoresWidgetModel::CoresWidgetModel(const MachineCardModel& card, const std::optional<std::map<CoreType, double>>& coreHour)
    : machineName(card.name),
      asOfText(card.asOfText),
      presence(card.presence),
      status(card.status),
      notLive(StatWidgetModel::notLiveState(card.presence)) {
  const MetricsSnapshot* snapshot = liveSnapshot(card);
  std::optional<CPUStats> cpu = snapshot ? snapshot->cpu : std::nullopt;
  // Called even without CPU stats, so the groups come from the same rule whether or not the
  // machine is live.
  groups = Tile12PerCoreBarsModel::groupsOf(cpu, card.entry.info.chip, presence == MachineCardModel::Presence::offline, {})
               .groups;
  if (!snapshot || !coreHour) return;
  // A mean that fails the number check is left out, and from then on counts as missing.
  for (const auto& [type, mean] : *coreHour)
    if (saneWidgetNumber(mean)) hourAverages.emplace(type, mean);
}

bool CoresWidgetModel::hasLoads() const {
  if (presence != MachineCardModel::Presence::live) return false;
  return std::any_of(groups.begin(), groups.end(), [](const auto& group) {
    return std::any_of(group.bars.begin(), group.bars.end(), [](const auto& bar) { return bar.id >= 0; });
  });
}

std::string CoresWidgetModel::hourLine(CoreType type) const {
  if (!hasLoads()) return " ";
  auto it = hourAverages.find(type);
  StatText mean = StatFormat::percentText(it == hourAverages.end() ? std::nullopt : std::optional<double>(it->second));
  return std::string(Theme::CoresWidget::hourCaption) + " " + mean.number + mean.unit;
}

std::string CoresWidgetModel::spoken() const {
  if (!hasLoads()) return notLive && notLive->word ? machineName + ", " + *notLive->word : machineName;
  std::string text = machineName;
  for (const auto& group : groups) {
    text += ". " + tile12SpokenLoads(group.label, group.bars);
    // A type without a mean is simply spoken without this part, whereas the visible hour line
    // still shows its caption.
    if (auto it = hourAverages.find(group.type); it != hourAverages.end())
      text += ", last hour " + StatFormat::percentText(it->second).number + " percent";
  }
  return text;
}

}  // namespace vorbel
