/*
 * Turns the selected request of a shared review into one column of words, steppers and charts. The
 * static functions make the sentences from recorded values, and body arranges them with controls
 * that call back into the review. The sample index is the one thing held here, in view state and,
 * when given, in the kept integer; both are written together by one handler. Indices are stored
 * from zero and shown from one.
 */
#include "MonitorUI/Review/RunReviewDetail.h"

#include "MonitorUI/Controls/KeyboardStop.h"
#include "MonitorUI/Review/RunPlots.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/LocaleInfo.h"
#include "Platform/Base/NumberText.h"
#include "Platform/Base/RawValueEnum.h"
#include "Platform/Base/TextTransform.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Text.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace vorbel {
namespace {

constexpr std::string_view kDash = "\u2013";

std::string orDash(std::optional<double> value, std::string (*format)(double)) {
  return value ? format(*value) : std::string(kDash);
}

std::string tenths(double value) { return tenthsText(value); }

Font titleFont() { return Font::system(17, FontWeight::bold); }
Font headlineFont() { return Font::system(13, FontWeight::semibold); }
Font calloutFont() { return Font::system(12); }

// Words outside the known raw values, letter case included, read as "unknown".
template <class E>
std::string knownWord(const std::optional<std::string>& text) {
  // The enum only vets the word; what is shown is the recorded text itself.
  return text && fromRawValue<E>(*text) ? *text : "unknown";
}

}  // namespace

std::string decodeRateText(std::optional<double> tokensPerSecond) {
  return tokensPerSecond ? groupedDecimal(*tokensPerSecond, 3, currentNumberLocaleId()) : std::string(kDash);
}

std::string tenthsText(double value) {
  // Rounding comes first so that the digit count follows the rounded value: 12.04 becomes 12 and
  // shows no decimal, while 12.06 becomes 12.1 and shows one.
  const double rounded = std::round(value * 10) / 10;
  return groupedDecimal(rounded, rounded == std::trunc(rounded) ? 0 : 1, currentNumberLocaleId());
}

std::string swapWriteText(std::optional<double> bytesPerSecond) {
  if (!bytesPerSecond) return std::string(kDash);
  return groupedDecimal(*bytesPerSecond / 1048576.0, 2, currentNumberLocaleId()) + " MiB/s";
}

std::string ReviewCursor::positionText() const {
  // Index 7 with a count of 3 reads "3 of 3".
  return label + " " + std::to_string(std::min(index + 1, count)) + " of " + std::to_string(count);
}

// The index is pulled back to the last position before stepping: 7 with a count of 3 goes to 1.
// The outer bound keeps the result at zero or above, also for a count of zero.
int ReviewCursor::previous() const { return std::max(std::min(index, count - 1) - 1, 0); }

View ReviewCursor::body() const {
  const std::string lower = asciiLowercased(label);
  // The target is fixed when the view is built, so a second press moves further only after a
  // rebuild with the new index. Without a writer the press does nothing.
  auto step = [write = write](int to) {
    return [write, to] {
      if (write) write(to);
    };
  };
  return HStack(VerticalAlignment::center, std::nullopt,
                {keyboardStop(Button(View(SymbolSource::image("chevron.left")), step(previous())), "Previous " + lower)
                     .accessibilityLabel("Previous " + lower)
                     .disabled(!canGoBack()),
                 Text(positionText()).monospacedDigit(),
                 keyboardStop(Button(View(SymbolSource::image("chevron.right")), step(next())), "Next " + lower)
                     .accessibilityLabel("Next " + lower)
                     .disabled(!canGoForward())});
}

// The long form needs both the delta and the comparison, because the median in brackets is read
// from the comparison. Otherwise the rate stands alone, as a dash when there is no request or no
// rate.
std::string RunReviewDetail::headline(const RunReview& review) {
  const auto request = review.selectedRequest();
  const std::string rate = decodeRateText(request ? request->rate : std::nullopt);
  if (const auto delta = review.selectedDeltaText(); delta && review.comparison()) {
    return rate + " tok/s mean decode \u00B7 " + *delta + " (" + decodeRateText(review.comparison()->baselineMedian) +
           " tok/s)";
  }
  return "Request mean decode " + rate + " tok/s";
}

std::string RunReviewDetail::timings(const RecordedRequest& r) {
  // Both times count from the same origin, so the wait is their difference: visible at 1500 and
  // requested at 200 gives 1300 ms. With no visible time the wait is a dash, not zero.
  const std::optional<double> wait =
      r.visibleMs ? std::optional<double>(double(*r.visibleMs - r.requestMs)) : std::nullopt;
  return "Load " + orDash(r.loadMs, tenths) + " ms \u00B7 Prompt " + orDash(r.promptMs, tenths) +
         " ms \u00B7 First-visible wait " + orDash(wait, tenths) + " ms";
}

std::string RunReviewDetail::sampleLine(const RecordedComparison& comparison, const RecordedRequest& r,
                                        int sampleIndex) {
  // Both checks are needed below: clamp requires an upper bound no smaller than the lower one, and
  // the time is measured from run 0.
  if (r.samples.empty() || comparison.runs.empty()) return {};
  const auto& s = r.samples[std::size_t(std::clamp(sampleIndex, 0, int(r.samples.size()) - 1))];
  // The two times have different origins. For a run starting 60 s after the first, with requestMs
  // 500 and a sample at elapsedMs 2500, the text is "At 62.50 s (+2.00 s from request)".
  const double sinceFirst = std::chrono::duration<double>(r.start - comparison.runs[0].start).count();
  char at[96];
  // Always a point as the decimal mark, whatever the locale.
  std::snprintf(at, sizeof at, "At %.2f s (+%.2f s from request)", sinceFirst + double(s.elapsedMs) / 1000,
                double(s.elapsedMs - r.requestMs) / 1000);
  return std::string(at) + " \u00B7 GPU " + orDash(s.gpuClockMHz, tenths) + " MHz \u00B7 thermal " +
         knownWord<ThermalPressure>(s.thermalPressure) + " \u00B7 memory " +
         knownWord<MemoryPressureLevel>(s.memoryPressureLevel) + " \u00B7 swap used " + orDash(s.swapUsedGiB, tenths) +
         " GiB \u00B7 writes " + swapWriteText(s.swapWriteBytesPerSecond);
}

std::vector<std::string> RunReviewDetail::baselineLines(const RecordedComparison& c) {
  // The order of these tests sets which reason wins: unreadable files are reported even when
  // isolation is confirmed, and the unconfirmed notice comes last.
  if (c.baselineIndices.empty()) {
    if (c.skippedFiles > 0) return {"Some files could not be read. A complete series is required."};
    if (c.confirmed) return {"No eligible isolated warm requests."};
    return {"Isolation unconfirmed. Request measurements only."};
  }
  std::string list;
  std::optional<double> low, high;
  for (const std::int64_t i : c.baselineIndices) {
    const auto& rate = c.runs[std::size_t(i)].rate;
    if (!list.empty()) list += "   ";
    list += "#" + std::to_string(i + 1) + "  " + decodeRateText(rate);
    // The first rate seeds both ends through value_or, so 41, 39.5 and 42 give 39.5 to 42. A
    // request without a rate is still listed, with a dash, and leaves the range alone.
    if (rate) {
      low = std::min(low.value_or(*rate), *rate);
      high = std::max(high.value_or(*rate), *rate);
    }
  }
  // The presence of the median decides between the two texts, not the number of requests; the 5 is
  // fixed wording. Three matched requests without a median read "3 of 5 matched requests".
  if (!c.baselineMedian) {
    return {list, "Collecting baseline \u00B7 " + std::to_string(c.baselineIndices.size()) + " of 5 matched requests"};
  }
  return {list, "Warm range " + decodeRateText(low) + " to " + decodeRateText(high) + " tok/s \u00B7 median " +
                    decodeRateText(c.baselineMedian) +
                    ". At least three consecutive requests below their range over 30 seconds mark a sustained "
                    "slowdown."};
}

View RunReviewDetail::body(BodyContext& cx) const {
  // The kept value is read only as the starting point; later changes flow the other way, through
  // pickSample.
  const State<int> sampleIndex = cx.state(keptSample ? *keptSample : 0);
  // Only the lower bound is enforced here. An index beyond the samples of a newly chosen request
  // is allowed, because the stepper, sampleLine and the charts' cursor each limit it when reading.
  const auto pickSample = [sampleIndex, kept = keptSample](int v) {
    sampleIndex.set(std::max(v, 0));
    if (kept) *kept = std::max(v, 0);
  };
  if (!review || !review->comparison()) return EmptyView();
  const auto request = review->selectedRequest();
  if (!request) return EmptyView();
  const RecordedComparison& comparison = *review->comparison();
  // The handlers below hold this bare pointer, so the review has to outlive the controls made
  // here.
  RunReview* r = review;
  const Theme::Colors& colors = Theme::colors(cx.environment());

  // Stepping to another request leaves the sample index as it was, unlike Follow Latest, which
  // puts it back to the first sample.
  ViewList header{ReviewCursor{"Request", r->index(), int(comparison.runs.size()), [r](int v) { r->select(v); }}.body()};
  if (r->isInspecting()) {
    header.push_back(keyboardStop(Button("Follow Latest",
                                         [r, pickSample] {
                                           r->followLatest();
                                           pickSample(0);
                                         }),
                                  "Follow Latest"));
  }
  // This button can only pin: once the selection is pinned it changes its words and is disabled.
  if (r->canPin()) {
    header.push_back(keyboardStop(Button(r->isPinnedSelection() ? "Model pinned" : "Pin model speed", [r] { r->pin(true); }),
                                  "Pin model speed")
                         .disabled(r->isPinnedSelection()));
  }
  header.push_back(Text("Finished \u00B7 " + std::string(rawValue(r->selectedTrend()))).font(headlineFont()));

  Text headlineText = Text(headline(*r)).font(headlineFont());
  if (r->selectedDeltaText()) headlineText = headlineText.monospacedDigit();

  ViewList column{Text("Recorded Local AI requests").font(titleFont()), HStack(VerticalAlignment::center, std::nullopt, std::move(header)),
                  headlineText, Text(request->conditions()).font(calloutFont()),
                  Text(timings(*request)).font(calloutFont())};
  if (!request->samples.empty()) {
    // A sample step also goes through select, with the request unchanged, so it reaches the review
    // just as a pick in the charts does.
    column.push_back(ReviewCursor{"Sample", *sampleIndex, int(request->samples.size()), [r, pickSample](int v) {
                                    r->select(r->index());
                                    pickSample(v);
                                  }}.body());
    column.push_back(Text(sampleLine(comparison, *request, *sampleIndex)));
  } else {
    column.push_back(Text("No machine samples during this request."));
  }
  column.push_back(Divider());
  // The charts take their own copy of the comparison. Their callback serves both a click, which
  // brings sample 0, and the swap write button, which brings the sample of the write; the request
  // is selected before the sample is set.
  column.push_back(View(RunPlots{comparison, r->index(), *sampleIndex, [r, pickSample](int request, int sample) {
                                   r->select(request);
                                   pickSample(sample);
                                 }}.body()));
  column.push_back(Divider());
  column.push_back(Text("Warm baseline").font(headlineFont()));
  for (std::string& line : baselineLines(comparison)) column.push_back(Text(std::move(line)));
  column.push_back(Text("One request per file. Load and prompt times come from the runner. First-visible wait is "
                        "measured by the client. Concurrent clients and queue time were not measured.")
                       .foregroundColor(colors.text2));
  return VStack(HorizontalAlignment::leading, 12, std::move(column))
      .padding(22)
      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()});
}

}  // namespace vorbel
