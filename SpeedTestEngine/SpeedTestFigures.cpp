/*
 * Formats a finished speed test into the short strings the window shows. Headline and sustained
 * speeds go through `showable` first, so an absent, non-finite or huge number becomes the missing
 * figure instead of odd digits. The main constructor joins the machine and model lines, fills the
 * headline figures and adds the sustained block when the result has one.
 */
#include "SpeedTestEngine/SpeedTestFigures.h"

#include <cmath>

#include <fmt/format.h>

#include "Platform/Base/NumberText.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {
namespace {

constexpr std::string_view kSeparator = " \u00b7 ";

// Shown only when present, finite and under 10^9 in magnitude.
std::optional<double> showable(std::optional<double> value) {
  // The finite test has to stay: a comparison with NaN is false, so the magnitude test alone would
  // let NaN through.
  if (!value || !std::isfinite(*value) || std::abs(*value) >= 1e9) return std::nullopt;
  return value;
}

// The inner braces take `decimals` as the precision, so 2.5 with one decimal gives "2.5", or
// "+2.5" when signed. A missing figure carries no unit from here.
StatText fixed(std::optional<double> value, int decimals, std::string_view unit, bool signedValue = false) {
  const auto shown = showable(value);
  if (!shown) return StatText::missing();
  const std::string number = signedValue ? fmt::format("{:+.{}f}", *shown, decimals) : fmt::format("{:.{}f}", *shown, decimals);
  return {number, std::string(unit)};
}

std::string joined(const std::vector<std::string>& parts) {
  std::string line;
  for (const std::string& part : parts) {
    // The separator goes in only once the line has text, so an empty first part leaves no leading
    // dot.
    if (!line.empty()) line += kSeparator;
    line += part;
  }
  return line;
}

// Bytes of memory for a GiB figure from a file; none when it cannot be a byte count.
std::optional<std::uint64_t> bytesOf(double gibibytes) {
  const double bytes = gibibytes * 1073741824.0;
  // The upper bound sits just under 2^64, about 1.845e19, because converting a double outside the
  // integer's range is undefined. 16 GiB becomes 17179869184.
  if (!std::isfinite(bytes) || bytes < 0 || bytes >= 1.8e19) return std::nullopt;
  return static_cast<std::uint64_t>(bytes);
}

// Whole seconds, halves away from zero.
std::int64_t wholeSeconds(double seconds) { return static_cast<std::int64_t>(std::round(seconds)); }

}  // namespace

std::string appendingUnit(const StatText& figure) {
  if (figure.isMissing()) return std::string(StatFormat::missing);
  // Degree units and the percent sign sit against the number; other units get a space.
  if (figure.unit.starts_with("\u00b0") || figure.unit == "%") return figure.number + figure.unit;
  return figure.number + " " + figure.unit;
}

std::string SpeedTestFigures::promptSpeedText(double tokensPerSecond) {
  if (!std::isfinite(tokensPerSecond)) return std::string(StatFormat::missing);
  const std::string text = groupedDecimal(tokensPerSecond, 0);
  return text.empty() ? std::string(StatFormat::missing) : text;
}

// Looks at each entry of `runs`, valid or not, and skips those without a machine summary or GPU
// reading. The warm-up is held apart in `warmUp` and does not count. None when no run has a
// reading.
std::optional<double> SpeedTestFigures::peakGPUDieF(const SpeedTestResult& result) {
  std::optional<double> peak;
  for (const SpeedTestRun& run : result.runs) {
    if (run.machine && run.machine->peakGPUDieF && (!peak || *run.machine->peakGPUDieF > *peak)) {
      peak = run.machine->peakGPUDieF;
    }
  }
  return peak;
}

// Only the first reason is named, so the order of the list matters: three reasons give the first
// one's title and " +2 more".
std::optional<std::string> SpeedTestFigures::reasonLineFor(const std::vector<SpeedTestVerdict::Reason>& reasons) {
  if (reasons.empty()) return std::nullopt;
  std::string line(title(reasons.front().flag));
  if (reasons.size() > 1) line += fmt::format(" +{} more", reasons.size() - 1);
  return line;
}

SpeedTestFigures::Sustained::Sustained(const SustainedSummary& summary, TemperatureUnit unit)
    : firstMinute(fixed(summary.firstMinuteDecodeTokensPerSecond, 1, "tok/s")),
      lastMinute(fixed(summary.lastMinuteDecodeTokensPerSecond, 1, "tok/s")),
      change(fixed(summary.changePercent, 1, "%", true)),
      peakCPU(StatFormat::temperatureText(summary.peakCPUDieF, unit)),
      peakGPU(StatFormat::temperatureText(summary.peakGPUDieF, unit)) {
  const std::int64_t duration = wholeSeconds(summary.durationSeconds());
  title = duration < SpeedTestSpec::sustainedSeconds ? fmt::format("Sustained, {} s", duration) : "Sustained, 3 min";
  // `showable` also bounds the value before `wholeSeconds` casts it to an integer.
  const auto rise = showable(summary.thermalRiseSeconds);
  thermalRise = rise ? fmt::format("after {} s", wholeSeconds(*rise)) : "stayed nominal";
}

SpeedTestFigures::SpeedTestFigures(const SpeedTestResult& result, TemperatureUnit unit) {
  const SpeedTestIdentity& identity = result.identity;
  std::vector<std::string> machine{identity.chip};
  if (identity.ramGiB) {
    // A memory size that cannot be a byte count is left out of the line; the other parts still
    // show.
    if (const auto bytes = bytesOf(*identity.ramGiB)) machine.push_back(StatFormat::memory(bytes));
  }
  if (identity.gpuCores) machine.push_back(fmt::format("{} GPU cores", *identity.gpuCores));
  machineLine = joined(machine);

  std::vector<std::string> model{identity.model};
  if (identity.quantization) model.push_back(*identity.quantization);
  if (identity.parameterSize) model.push_back(*identity.parameterSize);
  modelLine = joined(model);

  if (const auto& headline = result.headline) {
    decode = fixed(headline->decodeTokensPerSecond, 1, "tok/s");
    decodeNote = fmt::format("decode tok/s, median of {} runs", headline->validRuns);
    // `promptSpeedText` refuses only what it cannot format, so the magnitude limit is applied
    // here.
    const auto promptSpeed = showable(headline->promptTokensPerSecond);
    prompt = promptSpeed ? StatText{promptSpeedText(*promptSpeed), "tok/s"} : StatText::missing();
    // Milliseconds become seconds before rounding: 412 ms shows as "0.41".
    firstToken = fixed(headline->timeToFirstTokenMs ? std::optional(*headline->timeToFirstTokenMs / 1000) : std::nullopt, 2, "s");
    load = fixed(headline->loadSeconds, 1, "s");
    perJoule = fixed(headline->tokensPerJoule, 2, "tok/J");
  } else {
    decode = prompt = firstToken = load = perJoule = StatText::missing();
    decodeNote = "decode tok/s, no result";
  }
  // Set outside the headline branch, as the reasons are, so both still appear for a test that
  // produced no headline.
  peakGPU = StatFormat::temperatureText(peakGPUDieF(result), unit);
  reasonLine = reasonLineFor(result.verdict.reasons);
  if (result.sustained) sustained = Sustained(*result.sustained, unit);
}

}  // namespace vorbel
