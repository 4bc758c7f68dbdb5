/*
 * Turns a history range into labels, hover precision and chart points. A table holds each range's
 * length and name, and switches pick the label texts and the store queries. series() puts the
 * stored summaries from finishedSeries before the latest readings from runningSeries, which keeps
 * the points oldest first. Minute and hour summaries pass through point(), so one without
 * statistics still takes its place in time.
 */
#include "MonitorUI/DetailWindow/HistoryRange.h"

#include "Platform/Base/DateText.h"
#include "ZidedezUzar/History/HistoryStore.h"

#include <chrono>

namespace vorbel {
namespace {

struct RangeFacts {
  int minutes;
  std::string label;
};

// Indexed by the enum's value, so the rows must keep the order of HistoryRange. Lengths are in
// minutes: seven days are 7 × 24 × 60 = 10080.
const RangeFacts& facts(HistoryRange range) {
  static const std::array<RangeFacts, 6> table{{
      {5, "5 min"},
      {60, "1 h"},
      {1440, "24 h"},
      {2880, "48 h"},
      {10080, "7 d"},
      {43200, "30 d"},
  }};
  return table[static_cast<std::size_t>(range)];
}

// A minute's or hour's summary as one point at its start.
template <class Sample>
TimedValue point(const Sample& sample, bool worst) {
  // A summary without statistics keeps its start time but carries no value, so its neighbours do
  // not close up over it.
  if (!sample.stat) return {sample.start, std::nullopt};
  return {sample.start, worst ? sample.stat->max : sample.stat->mean};
}

template <class Sample>
void appendPoints(std::vector<TimedValue>& out, const std::vector<Sample>& samples, bool worst) {
  for (const Sample& s : samples) out.push_back(point(s, worst));
}

// Dates whole days back from now, named with an ICU skeleton, then "Now".
std::vector<std::string> dayLabels(std::initializer_list<int> daysBack, std::string_view skeleton, WallTime now,
                                   std::string_view calendar, std::string_view locale, std::string_view timeZone) {
  // The calendar travels inside the locale identifier, so one identifier serves all the dates.
  const std::string id = localeWithCalendar(locale, calendar);
  std::vector<std::string> out;
  // Steps back in hours: k = 7 gives the moment 168 hours before now, which is then named in the
  // given time zone.
  for (int k : daysBack) out.push_back(formatDateWithSkeleton(now - std::chrono::hours(24 * k), skeleton, id, timeZone));
  out.push_back("Now");
  return out;
}

}  // namespace

int minutesOf(HistoryRange range) { return facts(range).minutes; }

const std::string& label(HistoryRange range) { return facts(range).label; }

bool isLive(HistoryRange range) { return range == HistoryRange::fiveMinutes; }

ChartHoverReadout::Moment hoverMoment(HistoryRange range, WallTime date, bool live) {
  using Moment = ChartHoverReadout::Moment;
  // Tested before the range, because even a week's series ends in a raw one-second reading, which
  // an hour's moment would blur.
  if (live) return Moment::second(date);
  switch (range) {
    case HistoryRange::fiveMinutes:
      return Moment::second(date);
    case HistoryRange::hour:
    case HistoryRange::day:
      return Moment::minute(date);
    case HistoryRange::twoDays:
      return Moment::minuteOfDay(date);
    case HistoryRange::week:
    case HistoryRange::month:
      return Moment::hour(date);
  }
  // Each named range has returned above; only a value outside the enum gets here.
  return Moment::second(date);
}

std::vector<std::string> timeLabelTexts(HistoryRange range, WallTime now, std::string_view calendar,
                                        std::string_view locale, std::string_view timeZone) {
  switch (range) {
    case HistoryRange::fiveMinutes:
      return ChartTimeLabelText::labels(5, ChartTimeLabelStyle::everyMinute());
    case HistoryRange::hour:
      return ChartTimeLabelText::labels(60, ChartTimeLabelStyle::every(10));
    case HistoryRange::day:
      // Five labels cut the 24 hours into equal steps of 6; the two-day case does the same in
      // steps of 12.
      return {label(range) + " ago", "18 h", "12 h", "6 h", "Now"};
    case HistoryRange::twoDays:
      return {label(range) + " ago", "36 h", "24 h", "12 h", "Now"};
    case HistoryRange::week:
      // Eight labels one day apart, counting "Now"; the month has seven, five days apart.
      return dayLabels({7, 6, 5, 4, 3, 2, 1}, "EEE", now, calendar, locale, timeZone);
    case HistoryRange::month:
      return dayLabels({30, 25, 20, 15, 10, 5}, "MMMd", now, calendar, locale, timeZone);
  }
  return {};
}

ChartTimeLabels timeLabels(HistoryRange range, WallTime now, std::string_view calendar, std::string_view locale,
                           std::string_view timeZone) {
  return ChartTimeLabels(timeLabelTexts(range, now, calendar, locale, timeZone));
}

std::vector<TimedValue> finishedSeries(const HistoryStore& store, const SeriesKey& key, HistoryRange range, bool worst) {
  std::vector<TimedValue> out;
  switch (range) {
    case HistoryRange::fiveMinutes:
      // Nothing to add: the five-minute range comes whole from runningSeries.
      break;
    case HistoryRange::hour:
    case HistoryRange::day:
    case HistoryRange::twoDays: {
      const int n = minutesOf(range);
      // One slot more than the minutes asked for, left for the newest second that series()
      // appends: 61 for the hour range.
      out.reserve(std::size_t(n) + 1);
      appendPoints(out, store.lastMinutes(n, key), worst);
      break;
    }
    case HistoryRange::week:
    case HistoryRange::month: {
      const int n = minutesOf(range) / 60;
      // Two spare slots, for the current hour and the newest second: a week is 10080 / 60 = 168
      // hours, so 170 are reserved.
      out.reserve(std::size_t(n) + 2);
      appendPoints(out, store.lastHours(n, key), worst);
      break;
    }
  }
  return out;
}

std::vector<TimedValue> runningSeries(const HistoryStore& store, const SeriesKey& key, HistoryRange range, bool worst) {
  switch (range) {
    case HistoryRange::fiveMinutes:
      // Five minutes of seconds, 5 × 60 = 300.
      return store.lastSeconds(300, key);
    case HistoryRange::hour:
    case HistoryRange::day:
    case HistoryRange::twoDays:
      return store.lastSeconds(1, key);
    case HistoryRange::week:
    case HistoryRange::month: {
      // The hour under way goes in as one summary point ahead of the newest second; without it, up
      // to an hour of readings would be absent between the last finished hour and now.
      std::vector<TimedValue> out{point(store.currentHour(key), worst)};
      for (const TimedValue& p : store.lastSeconds(1, key)) out.push_back(p);
      return out;
    }
  }
  return {};
}

std::vector<TimedValue> series(const HistoryStore& store, const SeriesKey& key, HistoryRange range, bool worst) {
  std::vector<TimedValue> out = finishedSeries(store, key, range, worst);
  std::vector<TimedValue> running = runningSeries(store, key, range, worst);
  // With no finished points, as in the five-minute range, the running ones are the whole series
  // and need no joining.
  if (out.empty()) return running;
  out.insert(out.end(), running.begin(), running.end());
  return out;
}

}  // namespace vorbel
