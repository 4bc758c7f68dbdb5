/*
 * Builds widget styles and answers what can be told from the layout alone: equality, name and
 * picture size. The presets are made once, on first use, and handed out by reference; the other
 * builders return a new style for the machine given. A layout carries a stat and a size whatever
 * its case, and the functions here look at them just where the case uses them.
 */
#include "MonitorUI/Widgets/WidgetStyle.h"

#include "MonitorUI/Theme/Theme.h"

namespace vorbel {

namespace {

using Case = WidgetStyle::Layout::Case;

WidgetStyle thisMac(Case kind) { return {WidgetStyle::Layout::of(kind), {MachineInfo::placeholder()}}; }

}  // namespace

// A field the case does not use is ignored: two power layouts are equal whatever their stat and
// size, while memory small and memory medium differ.
bool WidgetStyle::Layout::operator==(const Layout& other) const {
  if (kind != other.kind) return false;
  if (kind == Case::stat) return stat == other.stat;
  if (kind == Case::memory || kind == Case::heat) return size == other.size;
  return true;
}

const WidgetStyle& WidgetStyle::small() {
  static const WidgetStyle style = thisMac(Case::small);
  return style;
}
const WidgetStyle& WidgetStyle::rings() {
  static const WidgetStyle style = thisMac(Case::rings);
  return style;
}
const WidgetStyle& WidgetStyle::medium() {
  static const WidgetStyle style = thisMac(Case::medium);
  return style;
}
const WidgetStyle& WidgetStyle::large() {
  static const WidgetStyle style = thisMac(Case::large);
  return style;
}
// Holds copies of the four presets. Calling their functions builds them first, so no order of
// static initialisation is relied on.
const std::vector<WidgetStyle>& WidgetStyle::fixed() {
  static const std::vector<WidgetStyle> styles{small(), rings(), medium(), large()};
  return styles;
}

WidgetStyle WidgetStyle::stat(WidgetStat stat, const MachineInfo& machine) { return {Layout::ofStat(stat), {machine}}; }
WidgetStyle WidgetStyle::cores(const MachineInfo& machine) { return {Layout::of(Case::cores), {machine}}; }
WidgetStyle WidgetStyle::power(const MachineInfo& machine) { return {Layout::of(Case::power), {machine}}; }
WidgetStyle WidgetStyle::memory(Size size, const MachineInfo& machine) { return {Layout::ofMemory(size), {machine}}; }
WidgetStyle WidgetStyle::heat(Size size, const MachineInfo& machine) { return {Layout::ofHeat(size), {machine}}; }

const std::string& sizeName(WidgetStyle::Size size) {
  static const std::string small = "small", medium = "medium";
  return size == WidgetStyle::Size::small ? small : medium;
}

// Stat widgets share one name whatever their stat or machine, so a name does not identify a style.
std::string WidgetStyle::name() const {
  switch (layout.kind) {
    case Case::stat: return "stat";
    case Case::memory: return "memory-" + sizeName(layout.size);
    case Case::heat: return "heat-" + sizeName(layout.size);
    case Case::small: return "small";
    case Case::rings: return "rings";
    case Case::medium: return "medium";
    case Case::large: return "large";
    case Case::cores: return "cores";
    case Case::power: return "power";
  }
  return "small";
}

// Memory and heat go by their own size; stat, small, rings and power reach the default.
vorbel::Size WidgetStyle::pictureSize() const {
  switch (layout.kind) {
    case Case::memory:
    case Case::heat: return layout.size == Size::medium ? Theme::Widget::mediumSize : Theme::Widget::smallSize;
    case Case::medium:
    case Case::cores: return Theme::Widget::mediumSize;
    case Case::large: return Theme::Widget::largeSize;
    default: return Theme::Widget::smallSize;
  }
}

}  // namespace vorbel
