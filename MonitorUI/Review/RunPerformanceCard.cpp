/*
 * Chooses what a performance card says about a run and draws it. content() picks one of three
 * builders (requests being followed, one recorded request, or runners working right now), and the
 * builder returns plain lines of text with a style each. body() turns those lines into views, and
 * yields an empty view when there is nothing to say. The choice needs a review in each case, even
 * for live runners.
 */
#include "MonitorUI/Review/RunPerformanceCard.h"

#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/LocaleInfo.h"
#include "Platform/Base/NumberText.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Layouts/FloatingPanelRunnerReading.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

#include <array>
#include <cmath>

namespace vorbel {
namespace {

using Card = RunPerformanceCard;
constexpr std::string_view missing = "\u2013";

// At most one fraction digit, in the user's locale.
std::string millisecondsText(std::optional<double> ms) {
  if (!ms) return std::string(missing);
  // Asks whether the value rounded to tenths is a whole number: 12.04 gives 120 against 120 and
  // shows no fraction, 12.06 gives 121 against 120 and shows one digit, 12.96 gives 130 against
  // 130 and shows none.
  const bool whole = std::round(*ms * 10) == std::round(*ms) * 10;
  return groupedDecimal(*ms, whole ? 0 : 1, currentNumberLocaleId()) + " ms";
}

std::string knownWord(const std::optional<std::string>& word, std::initializer_list<std::string_view> known) {
  for (std::string_view k : known) {
    // An absent word equals none of the list, so it too ends as unknown.
    if (word == k) return *word;
  }
  return "unknown";
}

Card::Content following(const std::vector<RecorderFolder::Progress>& active) {
  Card::Content c{Card::Variant::following, "Following recorded requests", "record.circle", {}, false};
  if (active.empty()) {
    c.lines.push_back({"Waiting for request events"});
  } else if (active.size() == 1) {
    const auto& p = active[0];
    // The order matters: completing is tested first, so a request that is finishing says so
    // whether or not text was visible.
    c.lines.push_back({p.completing ? "Decode finished \u00B7 awaiting recorder end"
                       : !p.visibleWaitMs ? "Request sent \u00B7 waiting for visible text"
                                          : "Visible text received"});
    if (p.visibleWaitMs) c.lines.push_back({"First visible after " + millisecondsText(double(*p.visibleWaitMs))});
  } else {
    c.lines.push_back({std::to_string(active.size()) + " requests in progress"});
  }
  return c;
}

Card::Content request(const RunReview& review, const RecordedRequest& r) {
  // index() counts from 0 and the title from 1, so index 0 reads Recorded request 1.
  Card::Content c{Card::Variant::request, "Recorded request " + std::to_string(review.index() + 1) + " \u00B7 Finished",
                  "checkmark.circle", {}, true};
  c.lines.push_back({speedText(r) + " \u00B7 request mean decode"});
  // Both are points on one time line, so their difference is the wait: 1850 less 1500 reads 350
  // ms. The load and prompt figures are passed on as they are.
  const std::optional<double> visible = r.visibleMs ? std::optional(double(*r.visibleMs - r.requestMs)) : std::nullopt;
  c.lines.push_back({"Load " + millisecondsText(r.loadMs) + " \u00B7 prompt " + millisecondsText(r.promptMs) +
                         " \u00B7 first visible " + millisecondsText(visible),
                     Card::Style::caption});
  std::string trend(rawValue(review.selectedTrend()));
  if (const auto delta = review.selectedDeltaText()) trend += " \u00B7 " + *delta;
  c.lines.push_back({std::move(trend), Card::Style::subheadline});
  if (!r.samples.empty()) {
    const auto& s = r.samples.back();
    c.lines.push_back({"At last sample \u00B7 thermal " +
                           knownWord(s.thermalPressure, {"nominal", "moderate", "heavy", "trapping", "sleeping"}) +
                           ", memory " + knownWord(s.memoryPressureLevel, {"normal", "warn", "critical"}),
                       Card::Style::caption});
  }
  return c;
}

std::optional<Card::Content> liveRunners(const MachineEntry& entry) {
  if (entry.status != MachineStatus::live || !entry.snapshot || !entry.snapshot->runners) return std::nullopt;
  Card::Content c{Card::Variant::liveRunners, "Live runner activity", "waveform.path.ecg", {}, false};
  for (const RunnerState& runner : *entry.snapshot->runners) {
    if (!isWorking(runner.status)) continue;
    // A reading over a list of one gives this runner's own name, state and speed, not a summary of
    // several.
    const FloatingPanelRunnerReading reading(std::vector<RunnerState>{runner});
    c.lines.push_back({std::string(reading.name().value_or("Runner")) + " \u00B7 " +
                       std::string(reading.stateText().value_or("Phase unknown"))});
    if (runner.status == RunnerStatus::generating && reading.speed()) {
      c.lines.push_back({reading.speed()->number + " " + reading.speed()->unit + " \u00B7 server throughput"});
    }
  }
  // Tested before the thermal line is added; afterwards the list could not be empty, and a machine
  // with no working runner would still get a card.
  if (c.lines.empty()) return std::nullopt;
  const auto& s = *entry.snapshot;
  c.lines.push_back({"Thermal " + (s.thermalPressure ? std::string(rawValue(*s.thermalPressure)) : "unknown") +
                         " \u00B7 memory " +
                         (s.memory && s.memory->pressureLevel ? std::string(rawValue(*s.memory->pressureLevel)) : "unknown"),
                     Card::Style::caption});
  return c;
}

}  // namespace

std::string speedFigure(const RecordedRequest& request) { return StatFormat::tokensPerSecondText(request.rate).number; }

std::string speedText(const RecordedRequest& request) {
  // Without a rate the words stand alone, with no unit after them.
  if (!request.rate) return "Speed unavailable";
  const StatText t = StatFormat::tokensPerSecondText(request.rate);
  return t.number + " " + t.unit;
}

std::optional<Card::Content> RunPerformanceCard::content() const {
  if (!review) return std::nullopt;
  const auto selected = review->selectedRequest();
  // Following wins while requests are active or none is selected; with a selection and nothing
  // active, the recorded request is shown.
  if (review->isFollowing() && (!review->active().empty() || !selected)) return following(review->active());
  if (selected) return request(*review, *selected);
  if (review->showsLive() && entry) return liveRunners(*entry);
  return std::nullopt;
}

View RunPerformanceCard::body(BodyContext& cx) const {
  const std::optional<Content> c = content();
  if (!c) return View();
  ViewList rows{HStack(VerticalAlignment::firstTextBaseline, 6,
                       {SymbolSource::image(c->symbol), Text(c->label).font(Font::system(13, FontWeight::semibold))})};
  for (const Line& line : c->lines) {
    const double size = line.style == Style::caption ? 11 : line.style == Style::subheadline ? 12 : 13;
    rows.push_back(Text(line.text).font(Font::system(size).monospacedDigit()));
  }
  // The request variant asks for the button, but it appears just when a detail handler was given.
  if (c->hasDetailButton && detail) rows.push_back(Button("Inspect request and baseline\u2026", detail));
  // The card's frame: the full width, 14 pt inside, on the card ground.
  return VStack(HorizontalAlignment::leading, c->variant == Variant::request ? 7 : 6, std::move(rows))
      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()})
      .padding(14)
      .background(ShapeStyle(Theme::colors(cx.environment()).cardBg), RoundedRectangle(12));
}

}  // namespace vorbel
