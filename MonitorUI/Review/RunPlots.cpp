/*
 * Lays every recorded request on one time axis whose zero is the start of the first run, and draws
 * two charts over it. The time helpers turn a run or sample index into seconds, and body shares
 * one domain and one cursor rule between both charts so that they line up. Nothing here changes
 * the selection: a chart click or the button works out a request and sample and hands them to
 * `inspect`, whose owner is expected to build the plots again. The handlers hold a copy of the
 * whole value, so they act on the report they were drawn from.
 */
#include "MonitorUI/Review/RunPlots.h"

#include "MonitorUI/Controls/AppButton.h"
#include "MonitorUI/Controls/KeyboardStop.h"
#include "Platform/Base/LocaleInfo.h"
#include "Platform/Base/NumberText.h"
#include "Platform/ViewKit/Text.h"

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

const Color kOrange = Color::sRGB(1, 0.584, 0);

// Only differences of two such values are used, so the clock's epoch cancels out.
double seconds(WallTime t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

View headline(std::string text) { return Text(std::move(text)).font(Font::system(13, FontWeight::semibold)); }

std::string wholeNumber(double v) { return groupedDecimal(v, 0, currentNumberLocaleId()); }

}  // namespace

// A run that starts 30 s after the first and has a completionMs of 4500 finishes at 34.5. `i` must
// index an existing run.
double RunPlots::finishTime(int i) const {
  const auto& r = report.runs[std::size_t(i)];
  return seconds(r.start) - seconds(report.runs[0].start) + double(r.completionMs) / 1000;
}

double RunPlots::sampleTime(int i, int j) const {
  const auto& r = report.runs[std::size_t(i)];
  return seconds(r.start) - seconds(report.runs[0].start) + double(r.samples[std::size_t(j)].elapsedMs) / 1000;
}

PointChart::Domain RunPlots::timeDomain() const {
  // Starting at 1 keeps the axis at least a second wide when every finish comes sooner.
  double latest = 1;
  for (int i = 0; i < int(report.runs.size()); ++i) latest = std::max(latest, finishTime(i));
  return {0, latest};
}

// Events come out by request, then by sample; nextSwapWrite relies on that order. Absent and zero
// rates do not count.
std::vector<RunPlots::Event> RunPlots::swapWriteEvents() const {
  std::vector<Event> events;
  for (int i = 0; i < int(report.runs.size()); ++i) {
    const auto& samples = report.runs[std::size_t(i)].samples;
    for (int j = 0; j < int(samples.size()); ++j) {
      const auto& w = samples[std::size_t(j)].swapWriteBytesPerSecond;
      if (w && *w > 0) events.push_back({i, j});
    }
  }
  return events;
}

double RunPlots::cursorTime() const {
  const auto& r = report.runs[std::size_t(selection)];
  if (r.samples.empty()) return finishTime(selection);
  // An index past the end falls back to the last sample: with 3 samples, 7 reads sample 2.
  return sampleTime(selection, std::min(int(r.samples.size()) - 1, sampleIndex));
}

int RunPlots::nearestRequest(double x) const {
  int picked = 0;
  for (int i = 1; i < int(report.runs.size()); ++i) {
    // With finishes at 4 and 10 and x at 7, both are 3 away and request 0 stays picked.
    if (std::abs(finishTime(i) - x) < std::abs(finishTime(picked) - x)) picked = i;
  }
  return picked;
}

// With events (0,2), (1,0) and (1,4), standing at (1,0) gives (1,4), and standing at (1,4) wraps
// to (0,2).
std::optional<RunPlots::Event> RunPlots::nextSwapWrite() const {
  const std::vector<Event> events = swapWriteEvents();
  if (events.empty()) return std::nullopt;
  for (const auto& [r, s] : events) {
    if (selection < r || (r == selection && sampleIndex < s)) return Event{r, s};
  }
  return events.front();
}

void RunPlots::inspectNextSwapWrite() const {
  if (const auto next = nextSwapWrite(); next && inspect) inspect(next->first, next->second);
}

View RunPlots::body() const {
  const PointChart::Domain domain = timeDomain();
  const PointChart::Rule rule{cursorTime(), {4, 3}};
  PointChart decode{.rule = rule, .xDomain = domain, .yLabel = wholeNumber};
  for (int i = 0; i < int(report.runs.size()); ++i) {
    // A request without a rate gets no mark, yet a click can still pick it, since nearestRequest
    // goes by finish times alone.
    if (const auto& rate = report.runs[std::size_t(i)].rate) decode.marks.push_back({.x = finishTime(i), .y = *rate});
  }
  if (!report.runs.empty() && inspect) {
    decode.onSelect = [plots = *this](double x) { plots.inspect(plots.nearestRequest(x), 0); };
  }
  PointChart gpu{.rule = rule, .xDomain = domain, .yLabel = wholeNumber};
  for (int i = 0; i < int(report.runs.size()); ++i) {
    const auto& samples = report.runs[std::size_t(i)].samples;
    for (int j = 0; j < int(samples.size()); ++j) {
      const auto& s = samples[std::size_t(j)];
      const double t = sampleTime(i, j);
      if (s.gpuClockMHz) gpu.marks.push_back({.x = t, .y = *s.gpuClockMHz, .area = 8});
      if (s.swapWriteBytesPerSecond && *s.swapWriteBytesPerSecond > 0) {
        // The diamond sits at zero because its rate is no clock speed; the amount is told only in
        // the accessibility value, where 3145728 bytes per second becomes 3 MiB/s.
        gpu.marks.push_back({.x = t,
                             .y = 0,
                             .symbol = PointChart::Symbol::diamond,
                             .color = kOrange,
                             .accessibilityLabel = "Swap write, request " + std::to_string(i + 1) + ", sample " +
                                                   std::to_string(j + 1),
                             .accessibilityValue = groupedDecimal(t, 0, currentNumberLocaleId()) + " seconds, " +
                                                   groupedDecimal(*s.swapWriteBytesPerSecond / 1048576.0, 2,
                                                                  currentNumberLocaleId()) +
                                                   " MiB/s"});
      }
    }
  }
  ViewList column{headline("Decode \u00B7 tok/s per completed request"), decode,
                  headline("GPU speed \u00B7 MHz     \u25C6 Swap writes observed"), gpu};
  // The count covers the whole report, not just the writes still ahead of the cursor.
  if (const auto events = swapWriteEvents(); !events.empty()) {
    column.push_back(keyboardStop(View(AppButton("Inspect next swap write \u00B7 " + std::to_string(events.size()) + " recorded",
                                                 AppButton::Size::compact, AppButton::Role::plain, std::nullopt,
                                                 std::nullopt, false, false, false,
                                                 [plots = *this] { plots.inspectNextSwapWrite(); })),
                                  "Inspect next swap write"));
  }
  column.push_back(Text("Seconds since recording began \u00B7 vertical line marks the inspected sample or request completion")
                       .font(Font::system(11)));
  return VStack(HorizontalAlignment::leading, 8, std::move(column));
}

}  // namespace vorbel
