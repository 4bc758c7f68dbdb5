#pragma once
// The whole look of one state a machine, reading or stat can be in: colour, tint, words,
// symbol, fill and drawing flags, so one state reads the same in every view. The fixed styles
// are built once per colour scheme from the theme's colours and shared.
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Environment.h"
#include "ZidedezUzar/Board/HeatLevel.h"
#include "ZidedezUzar/Board/MachineHeatReading.h"
#include "ZidedezUzar/Board/StatusCause.h"

#include <optional>
#include <string>

namespace vorbel {

struct StateStyle {
  Color color;                     // symbol, word and number accents
  Color tint;                      // background of pills and fills behind the state
  std::optional<std::string> word; // absent for states that show no word
  std::string symbolName;          // "custom." names come from the resource folder
  double fill = 0;                 // a third for calm, two thirds for warm, all for hot
  bool namesCause = false;         // the word names the cause of the heat, not the level
  std::optional<std::string> shortWord;
  bool isHollow = false;           // the state's dot is drawn hollow
  bool drawsShape = true;          // the symbol is drawn before the word

  bool operator==(const StateStyle&) const = default;
  std::optional<std::string> compactWord() const { return shortWord ? shortWord : word; }

  // The fixed styles.
  static const StateStyle& calm(ColorScheme scheme);
  static const StateStyle& warm(ColorScheme scheme);
  static const StateStyle& hot(ColorScheme scheme);
  static const StateStyle& noReading(ColorScheme scheme);  // live, but no value
  static const StateStyle& offline(ColorScheme scheme);    // stopped reporting
  static const StateStyle& waiting(ColorScheme scheme);    // not heard from yet
  static const StateStyle& oldReading(ColorScheme scheme); // a value from an old sample
  static const StateStyle& plain(ColorScheme scheme);      // neutral, no symbol

  static const StateStyle& of(HeatLevel level, ColorScheme scheme);
  // noReading when there is no level.
  static const StateStyle& reading(std::optional<HeatLevel> level, ColorScheme scheme);
  // A machine's heat, with the cause in its words when memory or thermal pressure set it.
  static StateStyle of(const MachineHeatReading& reading, ColorScheme scheme);
  // The level's style worded for memory ("Normal", "Tight", "Critical") or power ("Low",
  // "High", "Near peak").
  static StateStyle memory(HeatLevel level, ColorScheme scheme);
  static StateStyle power(HeatLevel level, ColorScheme scheme);
};

const std::string& powerWord(HeatLevel level);

// The level's style and its colours (HeatLevel.style, .color, .tint).
inline const StateStyle& style(HeatLevel level, ColorScheme scheme) { return StateStyle::of(level, scheme); }
inline const Color& color(HeatLevel level, ColorScheme scheme) { return style(level, scheme).color; }
inline const Color& tint(HeatLevel level, ColorScheme scheme) { return style(level, scheme).tint; }

// The words naming what made a machine warm or hot: none for temperature, "Memory tight" and
// the like for memory, "Thermal pressure" for thermal pressure.
std::optional<std::string> word(StatusCause cause, HeatLevel level);
// "Tight" and the like for memory, "Thermal" for thermal pressure, none for temperature.
std::optional<std::string> shortWord(StatusCause cause, HeatLevel level);

}  // namespace vorbel
