#pragma once
// How views mark menu-bar items wherever they show them (strip, floating panel): the chip part
// symbol that tells a CPU reading from a GPU one, and whether the reading is a percentage.
#include "ZidedezUzar/Layouts/MenuBarItem.h"

#include <optional>
#include <string>

namespace vorbel {

// "cpu", "custom.graphics.card", "s.circle", "p.circle" or "e.circle"; none for other items.
std::optional<std::string> chipSymbol(MenuBarItem item);

// Loads, memory pressure and GPU speed.
bool showsPercent(MenuBarItem item);

}  // namespace vorbel
