/*
 * Turns a memory reading into the parts of a stacked bar, lays them out over a width and paints
 * each part's pattern. The model fixes which parts are listed and their figures, tile22Segments
 * gives those with bytes a stretch, and tile22DrawPattern fills a rectangle with a part's look.
 * The part order of the enum runs through titles, byte counts and segments, so a new part has to
 * be added at the same place in each.
 */
#include "MonitorUI/MemoryTiles/Tile22MemoryBreakdownModel.h"

#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

#include <cmath>

namespace vorbel {
namespace {

using Part = Tile22MemoryBreakdownModel::Part;

// 45° lines 6 pt apart, falling from upper left to lower right, on multiples of the step from
// the context's origin.
void drawHatch(const Rect& r, GraphicsContext& context, Color color) {
  // The step is measured along x, while the 6 pt spacing is square to the lines; at 45° that makes
  // 6 times the root of 2, about 8.49.
  const double step = 6 * std::sqrt(2.0);
  Path hatch;
  // A line meets height y at x = g + y, so the first one needed has g near minX - maxY. For a
  // rectangle 100 by 28 at the origin, -28 / 8.49 is about -3.3, rounded down to -4 steps, and the
  // lines run on until g passes 100.
  for (double g = std::floor((r.minX() - r.maxY()) / step) * step; g <= r.maxX() - r.minY(); g += step) {
    hatch.moveTo({g + r.minY(), r.minY()});
    hatch.addLine({g + r.maxY(), r.maxY()});
  }
  context.stroke(hatch, Shading::color(color), 2);
}

void drawStripes(const Rect& r, GraphicsContext& context, Color color) {
  Path stripes;
  // Stripes are 3 wide with 2 between them. The last may run past the right edge, where the clip
  // set in tile22DrawPattern cuts it.
  for (double x = r.minX(); x < r.maxX(); x += 5) stripes.addRect({{x, r.minY()}, {3, r.height()}});
  context.fill(stripes, Shading::color(color));
}

// Kernel memory and compressed memory show only on a machine that has them: compressed memory
// needs zswap, and a machine may report no kernel part at all.
bool alwaysShown(Part part) { return part != Part::wired && part != Part::compressed; }

}  // namespace

const std::string& Tile22MemoryBreakdownModel::title(Part part) {
  static const std::array<std::string, 5> titles{"App", "Kernel", "Compressed", "Cached", "Free"};
  return titles[static_cast<std::size_t>(part)];
}

Tile22MemoryBreakdownModel::Tile22MemoryBreakdownModel(const std::optional<MemoryStats>& memory) {
  if (!memory) return;
  const StatText totalText = StatFormat::memoryText(memory->totalBytes);
  if (!totalText.isMissing()) total = StatFormat::joined(totalText);
  // Must stand in the order of allParts, because the loop below pairs the two by index.
  const std::array<std::uint64_t, 5> bytes{memory->appBytes, memory->wiredBytes, memory->compressedBytes,
                                           memory->cachedBytes, memory->freeBytes};
  parts.reserve(5);
  for (std::size_t i = 0; i < allParts.size(); ++i) {
    // An app, cached or free part of 0 bytes stays in the list and so in the legend, though
    // tile22Segments gives it no stretch of the bar.
    if (bytes[i] == 0 && !alwaysShown(allParts[i])) continue;
    parts.push_back({allParts[i], bytes[i], StatFormat::memoryText(bytes[i]).number});
  }
}

Tile22MemoryBreakdownModel::Tile22MemoryBreakdownModel(const MachineEntry& entry)
    : Tile22MemoryBreakdownModel(entry.status == MachineStatus::live && entry.snapshot ? entry.snapshot->memory
                                                                                       : std::nullopt) {
  if (entry.isOffline()) emptyText = "Offline";
}

std::vector<Tile22Segment> tile22Segments(const std::vector<Tile22MemoryBreakdownModel::PartValue>& parts,
                                          double width, double gap) {
  std::vector<const Tile22MemoryBreakdownModel::PartValue*> kept;
  double sum = 0;
  for (const auto& p : parts) {
    if (p.bytes == 0) continue;
    kept.push_back(&p);
    sum += double(p.bytes);
  }
  std::vector<Tile22Segment> segments;
  // A sum above zero also means at least one part was kept, so kept.size() - 1 below cannot wrap
  // around.
  if (!(sum > 0) || !(width > 0)) return segments;
  // Gaps come off before the shares: parts of 1, 1 and 2 bytes over 204 with a gap of 2 share 200
  // and get 0 to 50, 52 to 102 and 104 to 204.
  const double usable = std::max(width - gap * double(kept.size() - 1), 0.0);
  double x = 0;
  for (const auto* p : kept) {
    const double w = double(p->bytes) / sum * usable;
    segments.push_back({p->part, x, x + w});
    x += w + gap;
  }
  return segments;
}

void tile22DrawPattern(Part part, const Rect& rect, GraphicsContext& context) {
  GraphicsContext c = context;
  c.clip(Path(rect));
  const ColorScheme scheme = c.environment().colorScheme;
  const Theme::Colors& colors = Theme::colors(scheme);
  const Color white = Theme::neutral(scheme, 1);
  switch (part) {
    case Part::app: c.fill(Path(rect), Shading::color(colors.coreA)); break;
    case Part::wired:
      c.fill(Path(rect), Shading::color(colors.wired.withOpacity(0.55)));
      drawHatch(rect, c, colors.wired);
      break;
    case Part::compressed:
      c.fill(Path(rect), Shading::color(colors.coreB.withOpacity(0.35)));
      drawStripes(rect, c, colors.coreB);
      break;
    case Part::cached:
      c.fill(Path(rect), Shading::color(white.withOpacity(0.06)));
      drawHatch(rect, c, white.withOpacity(0.22));
      break;
    case Part::free: c.fill(Path(rect), Shading::color(white.withOpacity(0.03))); break;
  }
}

}  // namespace vorbel
