/*
 * Adds the chip's peak to the shared power stat. The peak comes from the first spec of the power
 * draw tile; when there is one and the machine is live, it gives the caption and, with a usable
 * reading, the share.
 */
#include "MonitorUI/Widgets/PowerWidgetModel.h"

#include "MonitorUI/HistoryTiles/Tile15PowerDraw.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

PowerWidgetModel::PowerWidgetModel(const MachineCardModel& card,
                                   const std::optional<std::vector<std::optional<double>>>& lastHour)
    : stat(WidgetStat::power, card, lastHour) {
  std::vector<Tile15PowerDrawModel::Spec> specs = Tile15PowerDrawModel::specs(card.entry.info);
  std::optional<double> limit = specs.empty() ? std::nullopt : specs.front().limitWatts;
  if (!limit || card.presence != MachineCardModel::Presence::live) return;
  // The caption is set before the reading is looked at, so it can be present without a share. Its
  // peak is rounded, but the share divides by the exact limit.
  caption = "of ~" + std::to_string(static_cast<long long>(std::round(*limit))) + " W peak";
  const MetricsSnapshot* snapshot = liveSnapshot(card);
  std::optional<double> watts = snapshot ? saneWidgetNumber(widgetStatValue(*snapshot, WidgetStat::power)) : std::nullopt;
  // A draw of 30 W against 120 W gives 0.25; anything above the limit is held at 1.
  if (watts) share = std::clamp(*watts / *limit, 0.0, 1.0);
}

std::string PowerWidgetModel::spoken() const {
  if (!share) return stat.spoken();
  return stat.spoken() + ", " + StatFormat::percentText(*share).number + " percent of the typical peak";
}

}  // namespace vorbel
