#pragma once
// What one desktop widget draws (its layout) and for which machines, with the fixed presets
// that always show this machine and the builders the configurable widgets use.
#include "Platform/ViewKit/Geometry.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/WidgetFeed/WidgetStat.h"

#include <string>
#include <vector>

namespace vorbel {

struct WidgetStyle {
  enum class Size { small, medium };

  struct Layout {
    enum class Case { stat, memory, heat, small, rings, medium, large, cores, power };
    Case kind = Case::small;
    WidgetStat stat = WidgetStat::cpuTemp;  // the stat case only
    Size size = Size::small;                // the memory and heat cases only

    static Layout of(Case kind) { return {kind, WidgetStat::cpuTemp, Size::small}; }
    static Layout ofStat(WidgetStat stat) { return {Case::stat, stat, Size::small}; }
    static Layout ofMemory(Size size) { return {Case::memory, WidgetStat::cpuTemp, size}; }
    static Layout ofHeat(Size size) { return {Case::heat, WidgetStat::cpuTemp, size}; }

    // Compared by case and payload.
    bool operator==(const Layout& other) const;
  };

  Layout layout;
  std::vector<MachineInfo> machines;  // in drawing order

  // This machine's small, rings, medium and large widgets.
  static const WidgetStyle& small();
  static const WidgetStyle& rings();
  static const WidgetStyle& medium();
  static const WidgetStyle& large();
  static const std::vector<WidgetStyle>& fixed();

  static WidgetStyle stat(WidgetStat stat, const MachineInfo& machine);
  static WidgetStyle cores(const MachineInfo& machine);
  static WidgetStyle power(const MachineInfo& machine);
  static WidgetStyle memory(Size size, const MachineInfo& machine);
  static WidgetStyle heat(Size size, const MachineInfo& machine);

  // "stat", "memory-small", "heat-medium", "rings"...
  std::string name() const;
  // The size the widget is pictured at outside the widget host.
  vorbel::Size pictureSize() const;

  bool operator==(const WidgetStyle&) const = default;
};

const std::string& sizeName(WidgetStyle::Size size);

}  // namespace vorbel
