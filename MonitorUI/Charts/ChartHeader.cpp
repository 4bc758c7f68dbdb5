#include "MonitorUI/Charts/ChartHeader.h"

#include <array>
#include <string_view>
#include <utility>

namespace vorbel {

std::string ChartHeader::machineSymbol(const MachineInfo& model) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kDesktops{{
      {"Mac mini", "macmini"},
      {"Mac Studio", "macstudio"},
      {"Mac Pro", "macpro.gen3"},
      {"iMac", "desktopcomputer"},
  }};
  for (const auto& [prefix, symbol] : kDesktops) {
    if (model.detail.starts_with(prefix)) return std::string(symbol);
  }
  return "laptopcomputer";
}

}  // namespace vorbel
