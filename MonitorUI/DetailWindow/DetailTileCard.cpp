/*
 * Lays out the tile grid as rows of cards and marks where a dragged tile will land. A row builds
 * one or two cards, and each card wraps its chart in a frame, adds the edit bar while editing, and
 * draws the drop mark when the selection's drag targets it. The cards share one DetailSelection:
 * the drag, layout and editing state are read from it on each build, and the accessibility actions
 * write back to it. The chart reads its samples in a separate inner view.
 */
#include "MonitorUI/DetailWindow/DetailTileCard.h"

#include "MonitorUI/DetailWindow/DetailEditing.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/DetailWindow/DetailTheme.h"
#include "MonitorUI/DetailWindow/DetailTileContent.h"
#include "MonitorUI/DetailWindow/DetailTileDropDelegate.h"
#include "MonitorUI/DetailWindow/DetailTileEdits.h"
#include "MonitorUI/DetailWindow/LiveNearView.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/Shape.h"

#include <algorithm>
#include <limits>

namespace vorbel {

namespace {

constexpr double cardRadius = 12;
constexpr double infinity = std::numeric_limits<double>::infinity();

// Index of the first entry with this id, or nothing when the layout lacks it.
std::optional<std::size_t> position(const DetailLayout& layout, DetailTileID id) {
  const auto& entries = layout.entries;
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == id; });
  return found == entries.end() ? std::nullopt : std::optional(std::size_t(found - entries.begin()));
}

View dropIndicator(DetailDropEdge edge, const Theme::Colors& c) {
  const bool vertical = edge == DetailDropEdge::leading || edge == DetailDropEdge::trailing;
  const double thickness = Theme::Detail::dropBarThickness;
  // The bar is held to 4 pt across and left unbounded along the edge, so it spans the card's side
  // less the 3 pt inset at each end.
  View bar = View(Capsule().fill(c.text1))
                 .frame(vertical ? FlexibleFrame{.minWidth = thickness, .maxWidth = thickness, .maxHeight = infinity}
                                 : FlexibleFrame{.maxWidth = infinity, .minHeight = thickness, .maxHeight = thickness})
                 .padding(Theme::Detail::dropBarInset);
  const Alignment at = edge == DetailDropEdge::leading    ? Alignment::leading()
                       : edge == DetailDropEdge::trailing ? Alignment::trailing()
                       : edge == DetailDropEdge::top      ? Alignment::top()
                                                          : Alignment::bottom();
  // The alignment moves only the bar, since the outline fills the card. Hit testing is off so that
  // the mark, lying on top, does not take the pointer from the card under it.
  return ZStack(at, {RoundedRectangle(cardRadius)
                         .strokeBorder(c.text2, StrokeStyle{.lineWidth = 1.5,
                                                            .dash = {Theme::Detail::dropOutlineDash[0],
                                                                     Theme::Detail::dropOutlineDash[1]}}),
                     bar})
      .allowsHitTesting(false);
}

// The screen reader's layout actions of a card, made at once.
View withAccessibilityEdits(View card, const std::shared_ptr<DetailSelection>& selection, DetailTileID id) {
  // Each action captures the shared pointer and its own copies of id and edit, so it stays valid
  // after this build. The list reflects the layout as it is now.
  for (DetailTileEdit edit : detailTileAccessibilityEdits(selection->layout(), id))
    card = card.accessibilityAction(title(edit), [selection, id, edit] { applyDetailTileEdit(*selection, id, edit, false); });
  return card;
}

}  // namespace

std::optional<DetailDropEdge> detailDropEdge(const std::optional<DetailLayoutDrag>& drag, const DetailLayout& layout,
                                             DetailTileID tile, bool isHalf) {
  if (!drag || drag->target != tile || drag->dragged == tile) return std::nullopt;
  const std::optional<std::size_t> j = position(layout, tile);
  // A target absent from the layout has no position to compare, so the mark falls on the "before"
  // edge.
  if (!j) return isHalf ? DetailDropEdge::leading : DetailDropEdge::top;
  // A dragged tile absent from the layout counts as index 0. In the order A, B, C, dragging A onto
  // C compares 0 with 2 and marks C's trailing or bottom edge; dragging C onto A compares 2 with 0
  // and marks the leading or top edge.
  const std::size_t i = position(layout, drag->dragged).value_or(0);
  if (isHalf) return i < *j ? DetailDropEdge::trailing : DetailDropEdge::leading;
  return i < *j ? DetailDropEdge::bottom : DetailDropEdge::top;
}

// The sample's beat is set here, where the sample is read, not above the grid: the window around
// the tiles then keeps its views from one second to the next. The chart is made from the
// selection's entry itself: a tile holding a copy of it, with its process lists, would copy and
// compare them with every sample.
View DetailTileShownContent::body() const {
  // Bound by reference to avoid the copy. When the stored entry belongs to another machine this is
  // empty, and the beat is empty with it.
  const std::optional<MachineEntry>& entry = selection->shownEntry();
  const std::optional<Instant> beat = entry ? entry->lastHeardAt : std::nullopt;
  return detailTileChart(id, entry, selection->shownHistory(), selection->sleepHolds()).environment<SampleBeatKey>(beat);
}

View DetailTileCard::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  const Theme::Colors& c = Theme::colors(env);
  const bool editing = selection->isEditingLayout();
  View content = View(LiveNearView{DetailTileShownContent{selection, tile.id}});
  // While editing, the chart is dimmed and gives up pointer input and its accessibility content,
  // leaving the card's edit controls in charge.
  if (editing)
    content = content.opacity(Theme::Detail::editingChartOpacity).allowsHitTesting(false).accessibilityHidden();
  const std::optional<DetailLayoutDrag>& drag = selection->drag();
  const bool targeted = drag && drag->target == tile.id;
  const std::optional<DetailDropEdge> edge =
      targeted ? detailDropEdge(drag, selection->layout(), tile.id, isHalf) : std::nullopt;
  const Shape card = RoundedRectangle(cardRadius);
  const bool inWindow = env.get<DetailTilesScrollKey>();
  ViewList parts;
  if (editing) parts.push_back(DetailTileEditBar{selection, tile, isHalf});
  parts.push_back(content);
  // The order matters: padding lies inside the expanding frame, and the background and border
  // follow the frame, so they cover the full card even when the chart is smaller. The drop mark
  // goes over both.
  View framed = VStack(HorizontalAlignment::leading, size.tileGap(), std::move(parts))
      .padding(size.cardPadding())
      .frame(FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
      .background(ShapeStyle(c.cardBg), card)
      .overlay(card.strokeBorder(c.cardBorder, 0.5))
      .overlay(edge ? dropIndicator(*edge, c) : View())
      .contentShape(card)
      .accessibilityElement(AccessibilityChildBehavior::contain)
      .accessibilityLabel(title(tile.id));
  framed = withAccessibilityEdits(std::move(framed), selection, tile.id);
  // Outside the scrolling window grid the card gets no context menu and accepts no drops, though
  // its accessibility actions stay.
  if (!inWindow) return framed;
  return framed.contextMenu(detailTileMenu(selection, tile.id))
      .onDrop({kPlainTextType}, std::make_shared<DetailTileDropDelegate>(selection, tile.id));
}

View DetailRowView::body(BodyContext& cx) const {
  // A lone card is not half width, so its drop marks stand at the top or bottom.
  if (!row.right) return DetailTileCard{selection, row.left, false};
  const DetailChartSize size = cx.environment().get<DetailChartSizeKey>();
  // Only the height is fixed to the ideal: the row still fills the width, and the shorter card can
  // stretch to match the taller one.
  return HStack(VerticalAlignment::top, size.tileGap(),
                {View(DetailTileCard{selection, row.left, true}), View(DetailTileCard{selection, *row.right, true})})
      .fixedSize(false, true);
}

}  // namespace vorbel
