/*
 * Puts a test's mode, progress, runs and result into the words of the speed test window, keeping
 * no state between calls. A history row's label is built from the start time, the mode's name, the
 * spoken decode figure and the verdict's word, so changing one of those helpers changes the label
 * too. Fixed wording comes from the header's constants, while short patterns with numbers are
 * written here.
 */
#include "SpeedTestUI/SpeedTestWords.h"

#include <cmath>

#include <fmt/format.h>

#include "MonitorUI/Controls/SpeedTestEntry.h"
#include "Platform/Base/DateText.h"
#include "Platform/Base/TextTransform.h"
#include "SpeedTestEngine/SpeedTestFigures.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel::SpeedTestWords {

std::string_view heading() { return SpeedTestEntry::settingsTitle; }

std::string_view modeNote(SpeedTestMode mode) { return mode == SpeedTestMode::sustained ? sustainedNote : quickNote; }

std::string_view modeName(SpeedTestMode mode) { return mode == SpeedTestMode::sustained ? sustained : quick; }

// The missing case comes first, so an absent value never reads as a bare unit. A number "42.5"
// with the unit "tok/s" gives "42.5 tokens per second"; a unit without a translation is kept as it
// is.
std::string spokenFigure(const StatText& figure) {
  if (figure.isMissing()) return "not measured";
  // A degree unit follows the number without a space: "61" and "°C" give "61°C".
  if (figure.unit.starts_with("\u00b0")) return figure.number + figure.unit;
  std::string words = figure.unit;
  if (figure.unit == "tok/s") words = "tokens per second";
  if (figure.unit == "tok/J") words = "tokens per joule";
  if (figure.unit == "s") words = "seconds";
  if (figure.unit == "%") words = "percent";
  return figure.number + " " + words;
}

std::string startText(WallTime time, std::string_view localeId, std::string_view timeZoneId) {
  const auto instant = std::chrono::system_clock::time_point(time.time_since_epoch());
  // In a date skeleton "j" asks for the locale's own hour cycle, so the time may come out in 12 or
  // 24 hours. The comma between date and time is fixed in every locale.
  return formatDateWithSkeleton(instant, "MMMd", localeId, timeZoneId) + ", " +
         formatDateWithSkeleton(instant, "jmm", localeId, timeZoneId);
}

std::string historyRowLabel(const SpeedTestResult& result, std::string_view localeId, std::string_view timeZoneId) {
  const SpeedTestFigures figures(result, currentTemperatureUnit());
  const std::string verdict = asciiLowercased(SpeedTestVerdictStyle::word(result.verdict.status));
  return startText(result.startTime, localeId, timeZoneId) + ", " + result.identity.model + ", " +
         std::string(modeName(result.mode)) + ", " + spokenFigure(figures.decode) + ", " + verdict;
}

std::string stepText(const SpeedTestRunning::Step& step, std::string_view model) {
  using Kind = SpeedTestRunning::Step::Kind;
  switch (step.kind) {
    // The constant ends in a space, so the model's name can follow directly.
    case Kind::starting: return std::string(starting) + std::string(model) + ".";
    case Kind::unloading: return std::string(unloading);
    case Kind::warmingUp: return std::string(warmingUp);
    case Kind::measuring: return fmt::format("Run {} of {} is running.", step.next, step.of);
    case Kind::sustained:
      // A sustained test shows time instead of a run total. The elapsed seconds are rounded to the
      // nearest whole: 41.6 reads as "42 s".
      return fmt::format("Run {} is running, {} s of {} s.", step.next, std::llround(step.elapsed),
                         SpeedTestSpec::sustainedSeconds);
    case Kind::spare: return std::string(spare);
    case Kind::checking: return std::string(checking);
  }
  return {};
}

// Run 2 of 3 at 41.87 gives "Run 2 of 3: 41.9 tok/s".
std::string runLine(const SpeedTestRun& run, int number, bool spare, int of, bool sustained) {
  std::string label = spare ? "Spare run used" : fmt::format("Run {}", number);
  if (!spare && !sustained) label += fmt::format(" of {}", of);
  // The speed must be present before it is read, and finite before it is printed. A run marked
  // valid that lacks either is reported as not counting.
  if (run.isValid && run.decodeTokensPerSecond && std::isfinite(*run.decodeTokensPerSecond)) {
    return fmt::format("{}: {:.1f} tok/s", label, *run.decodeTokensPerSecond);
  }
  return label + ": did not count. " + run.problem.value_or("No result.");
}

}  // namespace vorbel::SpeedTestWords

namespace vorbel::SpeedTestVerdictStyle {

const StateStyle& style(SpeedTestVerdict::Status status, ColorScheme scheme) {
  switch (status) {
    case SpeedTestVerdict::Status::clean: return StateStyle::calm(scheme);
    case SpeedTestVerdict::Status::flagged: return StateStyle::warm(scheme);
    case SpeedTestVerdict::Status::failed: return StateStyle::hot(scheme);
  }
  // Reached only by a value outside the enumerators; a reference has to be returned, so it falls
  // back to the calm style.
  return StateStyle::calm(scheme);
}

std::string_view word(SpeedTestVerdict::Status status) {
  switch (status) {
    case SpeedTestVerdict::Status::clean: return "Clean";
    case SpeedTestVerdict::Status::flagged: return "Flagged";
    case SpeedTestVerdict::Status::failed: return "Failed";
  }
  return {};
}

}  // namespace vorbel::SpeedTestVerdictStyle
