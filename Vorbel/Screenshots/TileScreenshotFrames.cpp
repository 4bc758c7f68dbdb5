/*
 * Puts tiles at a narrow or wide width on theme colours for their pictures, and makes the data of
 * a machine with three kinds of core. Most shots go through framed; wideTileShot sets a width
 * alone. threeKindsEntry copies the entry of threeKindsHistory and gives it a matching machine
 * description.
 */
#include "Vorbel/Screenshots/TileScreenshotFrames.h"

#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Desktop/AppIcons/AppIconWorkspace.h"

#include <algorithm>

namespace vorbel {

namespace {

constexpr double narrowWidth = 344, wideWidth = 928, padding = 16;

// The content at a width, padded, on one background over another.
View framed(View content, double width, Color inner, Color outer) {
  // The width applies before the padding, so the picture is 32 points wider: 344 becomes 376 and
  // 928 becomes 960. Both backgrounds cover the same area, so outer shows only where inner is
  // translucent.
  return content.frame(FixedFrame{.width = width}).padding(padding).background(inner).background(outer);
}

std::optional<MetricsSnapshot> threeKindsAdjustment(MetricsSnapshot snapshot) {
  std::vector<CoreStats> cores;
  if (snapshot.cpu) {
    const auto& all = snapshot.cpu->cores;
    // Keeps at most twelve cores and types them by index: 0 to 5 efficiency, 6 and 7 super, the
    // rest performance. A snapshot without CPU data gets stats built from no cores.
    for (std::size_t i = 0; i < std::min<std::size_t>(all.size(), 12); ++i) {
      const std::int64_t index = all[i].index;
      const CoreType type = index <= 5 ? CoreType::efficiencyCore
                            : index <= 7 ? CoreType::superCore
                                         : CoreType::performanceCore;
      cores.push_back({index, type, all[i].load, std::nullopt});
    }
  }
  snapshot.cpu = CPUStats::fromClusterClocks(std::move(cores), {});
  return snapshot;
}

}  // namespace

View CPUTileShot::body(BodyContext& cx) const {
  const Theme::Colors& c = Theme::colors(cx.environment());
  return framed(tile(history), narrowWidth, c.dropdownBg, Color::black());
}

View CoresTileShot::body(BodyContext&) const {
  // The colours are looked up for dark directly, so the backgrounds match the scheme forced on the
  // tile.
  const Theme::Colors& c = Theme::colors(ColorScheme::dark);
  return framed(tile, wideWidth, c.cardBg, c.chartWell).colorScheme(ColorScheme::dark);
}

View LoadTileShot::body(BodyContext& cx) const {
  const Theme::Colors& c = Theme::colors(cx.environment());
  return framed(content, wideWidth, c.cardBg, c.chartWell);
}

View SectionBackdrop::body(BodyContext& cx) const {
  const Theme::Colors& c = Theme::colors(cx.environment());
  return framed(content, width, c.cardBg, c.chartWell);
}

View HeatHistoryShot::body() const { return wideTileShot(tile); }

View cardTileShot(View tile) {
  const Theme::Colors& c = Theme::colors(ColorScheme::dark);
  return framed(std::move(tile), narrowWidth, c.cardBg, c.dropdownBg);
}

View wideTileShot(View tile) { return tile.frame(FixedFrame{.width = wideWidth}); }

// Gives null without a bundle ID, for an app that is not installed and for an empty image. The
// second argument is ignored.
AppIcon InstalledAppIcons::icon(const std::optional<std::string>& bundleID, std::int32_t) {
  if (!bundleID) return nullptr;
  static DesktopAppIcons workspace = DesktopAppIcons::standard();
  const std::optional<std::filesystem::path> app = workspace.installedApp(*bundleID);
  if (!app) return nullptr;
  QImage image = workspace.iconForApp(*app);
  if (image.isNull()) return nullptr;
  return std::make_shared<const QImage>(std::move(image));
}

InstalledAppIcons* InstalledAppIcons::shared() {
  static InstalledAppIcons icons;
  return &icons;
}

const MockHistory& threeKindsHistory() {
  static const MockHistory history(MockHistory::standardSeed, threeKindsAdjustment);
  return history;
}

const MachineEntry& threeKindsEntry() {
  static const MachineEntry entry = [] {
    MachineEntry e = threeKindsHistory().entry;
    // The core counts, 2, 4 and 6, must agree with the index ranges in threeKindsAdjustment.
    e.info = MachineInfo{MachineID::thisMac(), "m6 mini", "Mac mini \u00B7 M6",
                         ChipProfile::matching("M6", {{"Super", 2}, {"Performance", 4}, {"Efficiency", 6}}, 12)};
    return e;
  }();
  return entry;
}

}  // namespace vorbel
