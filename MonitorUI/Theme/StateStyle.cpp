/*
 * Supplies the styles that give each state its colour, tint, word and symbol. The fixed styles are
 * built once per scheme into two tables, and the named accessors return references into them.
 * Functions that change the wording edit a copy, so the shared tables stay as built.
 */
#include "MonitorUI/Theme/StateStyle.h"

#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/TextTransform.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <array>

namespace vorbel {
namespace {

// These values index FixedStyles. kCount has to stay last because it sizes the array, and a new
// entry also needs its assignment in build or it keeps a default style.
enum Fixed { kCalm, kWarm, kHot, kNoReading, kOffline, kWaiting, kOldReading, kPlain, kCount };
using FixedStyles = std::array<StateStyle, kCount>;

FixedStyles build(ColorScheme scheme) {
  const Theme::Colors& c = Theme::colors(scheme);
  FixedStyles s;
  // Writing 1.0 keeps the division in floating point; 1 / 3 would be 0.
  s[kCalm] = {c.calm, c.calmTint, "Calm", "checkmark.circle", 1.0 / 3};
  s[kWarm] = {c.warm, c.warmTint, "Warm", "exclamationmark.triangle.fill", 2.0 / 3};
  s[kHot] = {c.hot, c.hotTint, "Hot", "exclamationmark.octagon.fill", 1};
  s[kNoReading] = {c.off, c.offTint, std::nullopt, "minus.circle", 0};
  s[kOffline] = {c.off, c.offTint, "Offline", "circle.dashed", 0};
  s[kWaiting] = {c.off, c.offTint, "Waiting", "hourglass", 0};
  s[kOldReading] = {c.off, Color::clear(), std::nullopt, "clock", 0};
  // Has to follow the assignment above, which replaces the whole element, flags included.
  s[kOldReading].isHollow = true;
  s[kPlain] = {c.text2, c.offTint, std::nullopt, "circle", 0};
  s[kPlain].drawsShape = false;
  return s;
}

// Both tables are built on the first call, whichever scheme is asked for, and live until the
// program ends, so returned references stay valid. A scheme other than dark gets the light table.
const StateStyle& fixed(Fixed which, ColorScheme scheme) {
  static const FixedStyles dark = build(ColorScheme::dark);
  static const FixedStyles light = build(ColorScheme::light);
  return (scheme == ColorScheme::dark ? dark : light)[which];
}

StateStyle worded(HeatLevel level, ColorScheme scheme, std::string word) {
  StateStyle s = StateStyle::of(level, scheme);
  s.word = std::move(word);
  return s;
}

}  // namespace

const StateStyle& StateStyle::calm(ColorScheme s) { return fixed(kCalm, s); }
const StateStyle& StateStyle::warm(ColorScheme s) { return fixed(kWarm, s); }
const StateStyle& StateStyle::hot(ColorScheme s) { return fixed(kHot, s); }
const StateStyle& StateStyle::noReading(ColorScheme s) { return fixed(kNoReading, s); }
const StateStyle& StateStyle::offline(ColorScheme s) { return fixed(kOffline, s); }
const StateStyle& StateStyle::waiting(ColorScheme s) { return fixed(kWaiting, s); }
const StateStyle& StateStyle::oldReading(ColorScheme s) { return fixed(kOldReading, s); }
const StateStyle& StateStyle::plain(ColorScheme s) { return fixed(kPlain, s); }

const StateStyle& StateStyle::of(HeatLevel level, ColorScheme scheme) {
  switch (level) {
    case HeatLevel::calm: return calm(scheme);
    case HeatLevel::warm: return warm(scheme);
    case HeatLevel::hot: return hot(scheme);
  }
  return calm(scheme);
}

const StateStyle& StateStyle::reading(std::optional<HeatLevel> level, ColorScheme scheme) {
  // A missing level gets the no-reading style and not calm, so absent data does not look like a
  // cool machine.
  return level ? of(*level, scheme) : noReading(scheme);
}

StateStyle StateStyle::of(const MachineHeatReading& reading, ColorScheme scheme) {
  StateStyle s = of(reading.level, scheme);
  // Temperature keeps the level's own word; other causes replace both words while colour, tint and
  // symbol still follow the level.
  if (reading.cause == StatusCause::temperature) return s;
  // The vorbel:: prefix is needed because the members word and shortWord hide the free functions
  // here.
  s.word = vorbel::word(reading.cause, reading.level);
  s.shortWord = vorbel::shortWord(reading.cause, reading.level);
  s.namesCause = true;
  s.isHollow = false;
  s.drawsShape = true;
  return s;
}

StateStyle StateStyle::memory(HeatLevel level, ColorScheme scheme) {
  return worded(level, scheme, std::string(memoryWord(level)));
}

StateStyle StateStyle::power(HeatLevel level, ColorScheme scheme) { return worded(level, scheme, powerWord(level)); }

const std::string& powerWord(HeatLevel level) {
  static const std::array<std::string, 3> words{"Low", "High", "Near peak"};
  // Relies on rawValue numbering the levels 0 to 2 in the order of the words, so calm gives "Low".
  return words[static_cast<std::size_t>(rawValue(level))];
}

std::optional<std::string> word(StatusCause cause, HeatLevel level) {
  switch (cause) {
    // No word of its own for temperature: the style's Calm, Warm or Hot already says it.
    case StatusCause::temperature: return std::nullopt;
    // Lowercased because it follows "Memory" within a phrase; shortWord uses it alone and
    // unchanged.
    case StatusCause::memory: return "Memory " + asciiLowercased(memoryWord(level));
    case StatusCause::thermalPressure: return StatName::thermalPressure.full();
  }
  return std::nullopt;
}

std::optional<std::string> shortWord(StatusCause cause, HeatLevel level) {
  switch (cause) {
    case StatusCause::temperature: return std::nullopt;
    case StatusCause::memory: return std::string(memoryWord(level));
    case StatusCause::thermalPressure: return StatName::thermalPressure.shortName();
  }
  return std::nullopt;
}

}  // namespace vorbel
