/*
 * Picks the reason a core tile has nothing to draw, turns it into a symbol and a line of text, and
 * lays both out as a small rounded note. The choice yields a reason or none, and the note's body
 * reads its symbol and words from that reason. Two helpers give the tiles a common clock and their
 * live snapshot.
 */
#include "MonitorUI/CoreTiles/Tile06To14Empty.h"

#include "MonitorUI/Cards/CardPieces.h"
#include "MonitorUI/CoreTiles/CoreTileTheme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

std::string Tile06To14Empty::symbolName() const {
  switch (kind) {
    case Kind::noData: return "minus.circle";
    case Kind::offline: return "circle.dashed";
    case Kind::measuring: return "hourglass";
  }
  return "";
}

std::string Tile06To14Empty::shownText() const {
  switch (kind) {
    case Kind::noData: return text;
    case Kind::offline: return "Offline";
    case Kind::measuring: return "Measuring";
  }
  return "";
}

std::optional<Tile06To14Empty> Tile06To14Empty::choose(bool isOffline, bool partPresent, bool hasItems,
                                                       std::string noDataText) {
  // The order matters: items win even on an offline machine, and an offline machine without the
  // part says Offline, not the missing-part text.
  if (hasItems) return std::nullopt;
  if (isOffline) return offline();
  if (!partPresent) return noData(std::move(noDataText));
  return measuring();
}

View Tile06To14EmptyNote::body(BodyContext& cx) const {
  namespace T = Theme::Tile06To14;
  const Theme::Colors& c = Theme::colors(cx.environment());
  const Font font = Font::system(T::emptyNoteText, FontWeight::medium);
  return HStack(VerticalAlignment::center, T::emptyNoteSymbolGap,
                {symbolImage(empty.symbolName(), T::emptyNoteText, c.text3).font(font),
                 Text(empty.shownText()).font(font).foregroundColor(c.text3)})
      .padding(EdgeInsets{T::emptyNotePaddingY, T::emptyNotePaddingX, T::emptyNotePaddingY, T::emptyNotePaddingX})
      .background(ShapeStyle(c.chartWell), RoundedRectangle(T::emptyNoteRadius))
      .accessibilityElement(AccessibilityChildBehavior::combine);
}

double secondsSinceReferenceDate(WallTime time) {
  constexpr std::int64_t kReferenceUnixMs = 978307200000;
  // Both counts are in milliseconds, so a time 1500 ms past the reference gives 1.5; earlier times
  // come out negative.
  return static_cast<double>(time.time_since_epoch().count() - kReferenceUnixMs) / 1000.0;
}

const MetricsSnapshot* liveSnapshotOf(const MachineEntry& entry) {
  if (entry.status != MachineStatus::live || !entry.snapshot) return nullptr;
  // Points into the entry, so it must not outlive the entry or a change of its snapshot.
  return &*entry.snapshot;
}

}  // namespace vorbel
