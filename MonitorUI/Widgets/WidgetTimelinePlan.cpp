/*
 * Starts from now, adds the moments still ahead at which the file's age crosses a limit, and
 * builds one content for each from the same file, style and time format, so the entries differ
 * only in the date they are evaluated at.
 */
#include "MonitorUI/Widgets/WidgetTimelinePlan.h"

namespace vorbel {

std::vector<WallTime> WidgetTimelinePlan::entryDates(const std::optional<SharedSnapshotFile>& file, WallTime now) {
  std::vector<WallTime> dates{now};
  if (!file) return dates;
  // Measured in both directions, so a file dated ahead of now by maxAge or more also gets the
  // single entry.
  const auto distance = now > file->writtenAt ? now - file->writtenAt : file->writtenAt - now;
  if (distance >= SharedSnapshotFile::maxAge) return dates;
  const WallTime turnsOld = file->writtenAt + WidgetAge::oldAfter;
  const WallTime turnsStale = file->writtenAt + SharedSnapshotFile::maxAge;
  if (turnsOld > now) dates.push_back(turnsOld);
  if (turnsStale > now) dates.push_back(turnsStale);
  return dates;
}

WidgetTimelinePlan::WidgetTimelinePlan(const std::optional<SharedSnapshotFile>& file, const WidgetStyle& style,
                                       WallTime now)
    : WidgetTimelinePlan(file, style, now, LastSeenFormat::currentShortTime()) {}

WidgetTimelinePlan::WidgetTimelinePlan(const std::optional<SharedSnapshotFile>& file, const WidgetStyle& style,
                                       WallTime now, const LastSeenFormat& timeFormat)
    : refreshAt(now + refreshAfter) {
  for (WallTime date : entryDates(file, now)) entries.push_back({date, WidgetContent(file, style, date, timeFormat)});
}

}  // namespace vorbel
