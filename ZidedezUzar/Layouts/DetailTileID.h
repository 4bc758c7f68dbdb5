#pragma once
// The chart tiles of the detail window and the widths each may take.
#include <vector>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class DetailTileWidth { half, full };

template <>
struct RawValues<DetailTileWidth> {
  static constexpr std::array<std::string_view, 2> values{"half", "full"};
};

enum class DetailTileID {
  cpuLoad,
  gpuLoad,
  coreLoadAll,
  coreLoadEach,
  cpuSlowdowns,
  gpuSlowdowns,
  cpuTempRibbon,
  cpuTempVsYesterday,
  memoryPressure,
  memoryUsed,
  network,
  chipPower,
  sleepHolds,
};

template <>
struct RawValues<DetailTileID> {
  static constexpr std::array<std::string_view, 13> values{
      "cpuLoad",       "gpuLoad",        "coreLoadAll",   "coreLoadEach", "cpuSlowdowns",
      "gpuSlowdowns",  "cpuTempRibbon",  "cpuTempVsYesterday", "memoryPressure", "memoryUsed",
      "network",       "chipPower",      "sleepHolds"};
};

// The grid's order for a new user: every tile in declaration order.
constexpr auto detailTileDefaultOrder() { return allCases<DetailTileID>(); }

// Every tile may be full width; the wide charts cannot be halved.
bool allowsWidth(DetailTileID tile, DetailTileWidth width);
std::vector<DetailTileWidth> allowedWidths(DetailTileID tile);

}  // namespace vorbel
