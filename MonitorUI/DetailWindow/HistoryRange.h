#pragma once
// The six history ranges the detail window's charts show, from five minutes to thirty days,
// and everything that depends on the range alone: its label and length, the time labels under
// a chart, the precision of the hover readout, and the one query that turns a machine's
// history into chart points for a range.
#include "MonitorUI/Charts/ChartHoverReadout.h"
#include "MonitorUI/Charts/ChartTimeLabels.h"
#include "Platform/Base/WallTime.h"
#include "Platform/ViewKit/Environment.h"
#include "ZidedezUzar/History/SeriesKey.h"
#include "ZidedezUzar/History/TimedValue.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vorbel {

class HistoryStore;

enum class HistoryRange { fiveMinutes, hour, day, twoDays, week, month };

// Every range, in the picker's order.
inline constexpr std::array<HistoryRange, 6> allHistoryRanges{
    HistoryRange::fiveMinutes, HistoryRange::hour, HistoryRange::day,
    HistoryRange::twoDays,     HistoryRange::week, HistoryRange::month};

int minutesOf(HistoryRange range);
// "5 min", "1 h", "24 h", "48 h", "7 d", "30 d".
const std::string& label(HistoryRange range);
// Only the five-minute range is drawn from live per-second samples.
bool isLive(HistoryRange range);

// How the hover readout shows a point of a series at this range; `live` marks the newest
// second, which always reads to the second.
ChartHoverReadout::Moment hoverMoment(HistoryRange range, WallTime date, bool live);

// The labels under a chart, oldest end first and "Now" last. The week and month dates are
// whole multiples of 24 hours back from `now`, named in the locale, calendar and time zone.
std::vector<std::string> timeLabelTexts(HistoryRange range, WallTime now, std::string_view calendar,
                                        std::string_view locale, std::string_view timeZone);
ChartTimeLabels timeLabels(HistoryRange range, WallTime now, std::string_view calendar, std::string_view locale,
                           std::string_view timeZone);

// The points of one series over a range, oldest first; a point without a value is a gap, never
// a missing point. Minutes and hours give their mean, or their maximum when `worst` (memory
// pressure levels); the newest second always comes last with its raw reading. Reading it
// registers observation of the store.
std::vector<TimedValue> series(const HistoryStore& store, const SeriesKey& key, HistoryRange range, bool worst);
// The two parts series() joins: the finished minutes or hours, which change only when the
// store's minute stamp does (none in the five-minute range), and what follows them, which
// changes with every sample.
std::vector<TimedValue> finishedSeries(const HistoryStore& store, const SeriesKey& key, HistoryRange range, bool worst);
std::vector<TimedValue> runningSeries(const HistoryStore& store, const SeriesKey& key, HistoryRange range, bool worst);

// The chosen range, as the tiles below read it.
struct HistoryRangeKey {
  using Value = HistoryRange;
  static Value defaultValue() { return HistoryRange::fiveMinutes; }
};

}  // namespace vorbel
