#pragma once
// The colours the menu-bar strip is drawn with, for a light or a dark menu bar.
#include "MonitorUI/MenuBar/MenuBarStripModel.h"
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Environment.h"

namespace vorbel {

struct MenuBarPalette {
  bool isLight = false;
  Color text;         // primary label colour
  Color word;         // secondary label colour: badges and words
  Color off;          // no reading, not live
  Color divider;      // between two numbers
  Color track;        // the empty part of a bar
  Color machineIcon;  // neutral bars

  static MenuBarPalette make(ColorScheme scheme);

  // A warm or hot number in the numbers look.
  Color levelColor(HeatLevel level) const;
  // The heat-ramp colour at a heat, darkened on a light menu bar so it reads there.
  Color rampColor(double heat) const;
  // The colour of a number given the strip's look and whether it is live.
  Color color(const StripReading& reading, MenuBarStyle look, bool isLive) const;

  bool operator==(const MenuBarPalette&) const = default;
};

}  // namespace vorbel
