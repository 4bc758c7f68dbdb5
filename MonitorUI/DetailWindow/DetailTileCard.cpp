#include "MonitorUI/DetailWindow/DetailTileCard.h"

#include "MonitorUI/DetailWindow/DetailTheme.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/DetailWindow/DetailTileContent.h"
#include "MonitorUI/DetailWindow/DetailTileDropDelegate.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Text.h"
#include "MonitorUI/DetailWindow/LiveNearView.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"

#include <algorithm>
#include <limits>

namespace vorbel {

namespace {

constexpr double cardRadius = 12;
constexpr double infinity = std::numeric_limits<double>::infinity();

std::optional<std::size_t> position(const DetailLayout& layout, DetailTileID id) {
  const auto& entries = layout.entries;
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == id; });
  return found == entries.end() ? std::nullopt : std::optional(std::size_t(found - entries.begin()));
}

View dropIndicator(DetailDropEdge edge, const Theme::Colors& c) {
  const bool vertical = edge == DetailDropEdge::leading || edge == DetailDropEdge::trailing;
  const double thickness = Theme::Detail::dropBarThickness;
  View bar = View(Capsule().fill(c.text1))
                 .frame(vertical ? FlexibleFrame{.minWidth = thickness, .maxWidth = thickness, .maxHeight = infinity}
                                 : FlexibleFrame{.maxWidth = infinity, .minHeight = thickness, .maxHeight = thickness})
                 .padding(Theme::Detail::dropBarInset);
  const Alignment at = edge == DetailDropEdge::leading    ? Alignment::leading()
                       : edge == DetailDropEdge::trailing ? Alignment::trailing()
                       : edge == DetailDropEdge::top      ? Alignment::top()
                                                          : Alignment::bottom();
  return ZStack(at, {RoundedRectangle(cardRadius)
                         .strokeBorder(c.text2, StrokeStyle{.lineWidth = 1.5,
                                                            .dash = {Theme::Detail::dropOutlineDash[0],
                                                                     Theme::Detail::dropOutlineDash[1]}}),
                     bar})
      .allowsHitTesting(false);
}

// The title bar of a card while the layout is edited: a handle to drag the tile by, and Hide.
View editBar(const std::shared_ptr<DetailSelection>& selection, DetailTileID id, bool inWindow, const Theme::Colors& c) {
  View handle = HStack(VerticalAlignment::center, 8,
                       {SymbolSource::image("line.3.horizontal")
                            .font(Font::system(13, FontWeight::semibold))
                            .foregroundStyle(c.text2)
                            .accessibilityHidden(),
                        Text(title(id)).font(Font::system(13, FontWeight::semibold)).foregroundStyle(c.text1).lineLimit(1)})
                    .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading()})
                    .contentShape(Rectangle());
  if (inWindow) handle = handle.onDrag(detailTileDrag(selection, id)).help("Drag to move this tile");
  View hide = Button("Hide", [selection, id] { selection->changeLayout([id](DetailLayout& l) { l.hide(id); }); })
                  .buttonStyle(ButtonStyle::plain)
                  .foregroundStyle(c.text2);
  return HStack(VerticalAlignment::center, Theme::Detail::editBarGap, {handle, hide});
}

}  // namespace

std::optional<DetailDropEdge> detailDropEdge(const std::optional<DetailLayoutDrag>& drag, const DetailLayout& layout,
                                             DetailTileID tile, bool isHalf) {
  if (!drag || drag->target != tile || drag->dragged == tile) return std::nullopt;
  const std::optional<std::size_t> j = position(layout, tile);
  if (!j) return isHalf ? DetailDropEdge::leading : DetailDropEdge::top;
  const std::size_t i = position(layout, drag->dragged).value_or(0);
  if (isHalf) return i < *j ? DetailDropEdge::trailing : DetailDropEdge::leading;
  return i < *j ? DetailDropEdge::bottom : DetailDropEdge::top;
}

std::vector<MenuItem> detailTileMenu(const std::shared_ptr<DetailSelection>& selection, DetailTileID tile) {
  const auto edit = [selection, tile](auto change) {
    return [selection, tile, change] { selection->changeLayout([&](DetailLayout& l) { change(l, tile); }); };
  };
  const DetailLayout& layout = selection->layout();
  std::vector<MenuItem> items;
  items.push_back({.title = "Move Up",
                   .action = edit([](DetailLayout& l, DetailTileID id) { l.moveUp(id); }),
                   .enabled = layout.canMoveUp(tile)});
  items.push_back({.title = "Move Down",
                   .action = edit([](DetailLayout& l, DetailTileID id) { l.moveDown(id); }),
                   .enabled = layout.canMoveDown(tile)});
  const std::optional<DetailLayoutEntry> entry = layout.entry(tile);
  for (DetailTileWidth width : allowedWidths(tile)) {
    if (!entry || width == entry->width) continue;
    items.push_back({.title = width == DetailTileWidth::full ? "Full Width" : "Half Width",
                     .action = edit([width](DetailLayout& l, DetailTileID id) { l.setWidth(width, id); })});
    break;
  }
  items.push_back(MenuItem::divider());
  items.push_back({.title = "Hide", .action = edit([](DetailLayout& l, DetailTileID id) { l.hide(id); })});
  return items;
}

View DetailTileCard::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  const Theme::Colors& c = Theme::colors(env);
  const bool editing = selection->isEditingLayout();
  View content = View(LiveNearView{DetailTileContent{tile.id, selection->shownEntry(), selection->shownHistory(),
                                                     selection->sleepHolds()}});
  if (editing)
    content = content.opacity(Theme::Detail::editingChartOpacity).allowsHitTesting(false).accessibilityHidden();
  const std::optional<DetailLayoutDrag>& drag = selection->drag();
  const bool targeted = drag && drag->target == tile.id;
  const std::optional<DetailDropEdge> edge =
      targeted ? detailDropEdge(drag, selection->layout(), tile.id, isHalf) : std::nullopt;
  const Shape card = RoundedRectangle(cardRadius);
  const bool inWindow = env.get<DetailTilesScrollKey>();
  ViewList parts;
  if (editing) parts.push_back(editBar(selection, tile.id, inWindow, c));
  parts.push_back(content);
  View framed = VStack(HorizontalAlignment::leading, size.tileGap(), std::move(parts))
      .padding(size.cardPadding())
      .frame(FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
      .background(ShapeStyle(c.cardBg), card)
      .overlay(card.strokeBorder(c.cardBorder, 0.5))
      .overlay(edge ? dropIndicator(*edge, c) : View())
      .contentShape(card)
      .accessibilityElement(AccessibilityChildBehavior::contain)
      .accessibilityLabel(title(tile.id));
  if (!inWindow) return framed;
  return framed.onDrop({kPlainTextType}, std::make_shared<DetailTileDropDelegate>(selection, tile.id))
      .contextMenu(detailTileMenu(selection, tile.id));
}

View DetailRowView::body(BodyContext& cx) const {
  if (!row.right) return DetailTileCard{selection, row.left, false};
  const DetailChartSize size = cx.environment().get<DetailChartSizeKey>();
  return HStack(VerticalAlignment::top, size.tileGap(),
                {View(DetailTileCard{selection, row.left, true}), View(DetailTileCard{selection, *row.right, true})})
      .fixedSize(false, true);
}

}  // namespace vorbel
