/*
 * Builds the views for editing the layout and turns button and arrow key presses into edits of the
 * shared DetailSelection. The views keep no layout of their own: they show what the selection and
 * the entry handed to them say. A chart can be moved by dragging or by arrow keys, and both are
 * attached only in the live scrolling window. The tray of hidden charts wraps its chips with a
 * flow layout whose measuring and placing run the same function, so that the two agree.
 */
#include "MonitorUI/DetailWindow/DetailEditing.h"

#include "MonitorUI/Controls/KeyboardStop.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/DetailWindow/DetailSegments.h"
#include "MonitorUI/DetailWindow/DetailTheme.h"
#include "MonitorUI/DetailWindow/DetailTileDropDelegate.h"
#include "MonitorUI/DetailWindow/DetailTileEdits.h"
#include "MonitorUI/DetailWindow/DetailTileContent.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

#include <algorithm>
#include <limits>

namespace vorbel {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Where each subview goes: lines filled left to right within the width.
template <class Place>
Size flow(double width, double spacing, const LayoutSubviews& subviews, Place&& place) {
  // With width 100, spacing 8 and three subviews of 40 by 20, the first two go to x 0 and 48. The
  // third would start at 96 and end at 136, so it goes to x 0, y 28. The size returned is 88 by
  // 48.
  double x = 0, y = 0, lineHeight = 0, widest = 0;
  for (const LayoutSubview& view : subviews) {
    const Size s = view.sizeThatFits(ProposedSize::unspecified());
    // The test for x keeps the first subview of a line where it is even if it is wider than the
    // width; otherwise an empty line would come before it.
    if (x > 0 && x + s.width > width) {
      y += lineHeight + spacing;
      x = 0;
      lineHeight = 0;
    }
    place(view, Point{x, y}, s);
    x += s.width + spacing;
    lineHeight = std::max(lineHeight, s.height);
    // By now x includes the gap for a next subview, which is taken off so that the widest line
    // ends at its last one.
    widest = std::max(widest, x - spacing);
  }
  return {widest, subviews.empty() ? 0 : y + lineHeight};
}

// The grid row that holds the tile: a half tile shares its row with its neighbour.
std::optional<std::string> rowHolding(const DetailLayout& layout, DetailTileID id) {
  // Gives nothing when no row holds the tile, and the caller then leaves the grid where it is.
  for (const DetailRow& row : layout.rows())
    if (row.left.id == id || (row.right && row.right->id == id)) return rowViewID(row);
  return std::nullopt;
}

// The keyboard's way to drag a chart by its name: the name is a stop, and Up and Down move the
// chart past the nearest shown chart, as Move Up and Move Down do. The grid follows the moved
// chart, so its name never takes the focus out of sight.
View movedByArrows(View handle, const std::shared_ptr<DetailSelection>& selection, DetailTileID id) {
  return ScrollViewReader([handle, selection, id](ScrollViewProxy grid) {
    // Makes one key handler for each direction. The handlers hold copies, and the shared pointer
    // keeps the selection alive for as long as they exist.
    const auto move = [selection, id, grid](DetailTileEdit edit) {
      return [selection, id, grid, edit] {
        // Worked out at each press from the current layout, because an earlier press or another
        // edit may have brought the chart to an end since the handler was made.
        const DetailTileChoices choices = DetailTileChoices::of(selection->layout(), id);
        if (edit == DetailTileEdit::moveUp ? choices.canMoveUp : choices.canMoveDown) {
          applyDetailTileEdit(*selection, id, edit, true);
          // The row is looked up after the edit, since the move can put the tile in a different
          // row.
          if (const auto row = rowHolding(selection->layout(), id)) grid.scrollTo(*row);
        }
        return KeyPressResult::handled;  // at either end the window does not scroll instead
      };
    };
    return handle.focusable(true, title(id))
        .onKeyPress(Key::upArrow, move(DetailTileEdit::moveUp))
        .onKeyPress(Key::downArrow, move(DetailTileEdit::moveDown));
  });
}

}  // namespace

Size DetailFlowLayout::sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const {
  // Without a proposed width no line ever breaks, so the answer is the size of a single line.
  const double width = proposal.width.value_or(infinity);
  const Size used = flow(width, spacing, subviews, [](const LayoutSubview&, Point, Size) {});
  // A subview wider than the offer still gets its line, so the widest line can exceed it; the
  // answer is cut to the offer. A subview of 130 in an offered 100 reports 100.
  return {proposal.width ? std::min(*proposal.width, used.width) : used.width, used.height};
}

void DetailFlowLayout::placeSubviews(Rect bounds, ProposedSize, const LayoutSubviews& subviews) const {
  // The flow counts from zero, so the origin of the bounds is added to each point. Each subview is
  // offered the size it was measured with.
  flow(bounds.size.width, spacing, subviews, [&](const LayoutSubview& view, Point at, Size s) {
    view.place({bounds.origin.x + at.x, bounds.origin.y + at.y}, UnitPoint::topLeading(), ProposedSize{s.width, s.height});
  });
}

View detailEditButton(const std::string& title, const std::string& symbol, std::string accessibilityLabel,
                      std::function<void()> action, ColorScheme scheme) {
  const Theme::Colors& c = Theme::colors(scheme);
  // One shape serves as background, outline and hit area, so the button reacts exactly where it is
  // seen.
  const Shape capsule = Capsule(RoundedCornerStyle::continuous);
  View label = HStack(VerticalAlignment::center, Theme::Detail::chipIconGap,
                      {SymbolSource::image(symbol).font(Font::system(12, FontWeight::semibold)).accessibilityHidden(),
                       Text(title).font(Font::system(13, FontWeight::semibold)).lineLimit(1)})
                   .foregroundStyle(c.text1)
                   .padding(Edge::horizontal, Theme::Spacing::segmentPaddingX)
                   .frame(FixedFrame{.height = Theme::Spacing::segmentHeight})
                   .background(ShapeStyle(Theme::segmentTrack(scheme)), capsule)
                   .overlay(capsule.strokeBorder(c.cardBorder, 0.5))
                   .contentShape(capsule);
  // The label is needed twice, as the name of the keyboard stop and for accessibility. Each use
  // moves its string away, so the first gets a copy.
  std::string stop = accessibilityLabel;
  return keyboardStop(Button(label, std::move(action)).buttonStyle(ButtonStyle::plain), std::move(stop))
      .fixedSize()
      .accessibilityLabel(std::move(accessibilityLabel));
}

View DetailWidthToggle::body(BodyContext& cx) const {
  const ColorScheme scheme = cx.environment().colorScheme;
  ViewList segments;
  for (const auto& [w, name] : {std::pair{DetailTileWidth::half, "Half"}, std::pair{DetailTileWidth::full, "Full"}}) {
    const DetailTileEdit edit = w == DetailTileWidth::full ? DetailTileEdit::fullWidth : DetailTileEdit::halfWidth;
    // The action runs after body has returned, so it captures copies of the selection and the tile
    // instead of this.
    segments.push_back(detailSegmentButton(Text(name), w == width, Theme::Detail::widthSegmentPaddingX, scheme,
                                           std::string(name) + " width", title(tile) + " " + name + " width",
                                           [s = selection, id = tile, edit] { applyDetailTileEdit(*s, id, edit, true); }));
  }
  return detailSegmentTrack(std::move(segments), scheme)
      .accessibilityElement(AccessibilityChildBehavior::contain)
      .accessibilityLabel("Width");
}

View DetailTileEditBar::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  const DetailTileID id = tile.id;
  // The handle stretches over the free width and its whole rectangle counts as content, so the
  // empty room after the title can be grabbed too.
  View handle = HStack(VerticalAlignment::center, 8,
                       {SymbolSource::image("line.3.horizontal")
                            .font(Font::system(13, FontWeight::semibold))
                            .foregroundStyle(c.text2)
                            .accessibilityHidden(),
                        Text(title(id)).font(Font::system(13, FontWeight::semibold)).foregroundStyle(c.text1).lineLimit(1)})
                    .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading()})
                    .contentShape(Rectangle());
  // Only the scrolling window makes the handle draggable and a keyboard stop; in an image it stays
  // a plain title.
  if (env.get<DetailTilesScrollKey>())
    handle = movedByArrows(handle.onDrag(detailTileDrag(selection, id)).help("Drag to move"), selection, id);
  ViewList parts{handle};
  // The entry holds the width the user chose, isHalf the width it is drawn at. They differ when a
  // half chart has no neighbour and fills the row, and the note explains why.
  if (tile.width == DetailTileWidth::half && !isHalf)
    parts.push_back(Text("Full until a half chart is next to it")
                        .font(Font::system(12, FontWeight::medium))
                        .foregroundStyle(c.text3)
                        .lineLimit(1));
  // A tile that allows a single width gets no toggle, as there would be nothing to choose.
  if (allowedWidths(id).size() >= 2) parts.push_back(DetailWidthToggle{selection, id, tile.width});
  parts.push_back(detailEditButton("Hide", "eye.slash", "Hide " + title(id),
                                   [s = selection, id] { applyDetailTileEdit(*s, id, DetailTileEdit::hide, true); },
                                   env.colorScheme));
  return HStack(VerticalAlignment::center, Theme::Detail::editBarGap, std::move(parts)).frame(FixedFrame{.height = 32});
}

View DetailEditHint::body(BodyContext& cx) const {
  const Theme::Colors& c = Theme::colors(cx.environment());
  return View(Text("Drag a chart by its name to move it. Right click a chart to move it up or down.")
                  .font(Font::system(13, FontWeight::medium))
                  .foregroundStyle(c.text2))
      .padding(Edge::trailing, Theme::Detail::hintTrailingRoom)
      .frame(FlexibleFrame{.minHeight = 28});
}

View DetailHiddenTray::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  const std::shared_ptr<DetailSelection> s = selection;
  ViewList chips;
  // The chips follow the order of the layout's entries, in which a hidden tile keeps its entry;
  // that is why showing it needs no more than its id.
  for (const DetailLayoutEntry& entry : s->layout().entries) {
    if (!entry.isHidden) continue;
    const DetailTileID id = entry.id;
    // The chip's identity is the tile, not its place in the tray, so the other chips keep theirs
    // when one leaves.
    chips.push_back(detailEditButton(title(id), "plus", "Show " + title(id),
                                     [s, id] { editDetailLayout(*s, true, [id](DetailLayout& l) { l.show(id); }); },
                                     env.colorScheme)
                        .id(int(id)));
  }
  ViewList rows{Text("Hidden")
                    .font(Font::system(13, FontWeight::semibold))
                    .foregroundStyle(c.text1)
                    .accessibilityAddTraits(AccessibilityTrait::isHeader)};
  // An empty tray keeps its heading and says how to fill it, so it does not vanish when the last
  // chip is used.
  if (chips.empty())
    rows.push_back(Text("Nothing is hidden. A chart's Hide button puts it here.")
                       .font(Font::system(13, FontWeight::medium))
                       .foregroundStyle(c.text2));
  else
    rows.push_back(CustomLayout(DetailFlowLayout{Theme::Detail::chipGap}, std::move(chips)));
  const Shape tray = RoundedRectangle(12);
  return VStack(HorizontalAlignment::leading, Theme::Detail::trayGap, std::move(rows))
      .padding(size.cardPadding())
      .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading()})
      .background(ShapeStyle(c.cardBg), tray)
      .overlay(tray.strokeBorder(c.text3, StrokeStyle{.lineWidth = 1,
                                                      .dash = {Theme::Detail::dropOutlineDash[0],
                                                               Theme::Detail::dropOutlineDash[1]}}))
      .accessibilityElement(AccessibilityChildBehavior::contain);
}

}  // namespace vorbel
