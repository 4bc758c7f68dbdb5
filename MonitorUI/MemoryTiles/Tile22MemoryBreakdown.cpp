/*
 * Builds the memory breakdown tile: a header, a stacked bar and a wrapping legend, or a line of
 * text when there are no parts. The bar is a plain canvas, or a layer view when the machine's
 * level moves. In the layer view show() stores new values and applySegments() turns them into
 * window positions, after redrawPatternsIfNeeded() has made sure the pictures fit the bar. Both
 * kinds of bar take their geometry from tile22Segments and their look from tile22DrawPattern, so
 * they agree. The legend computes its rows once to measure and again to place.
 */
#include "MonitorUI/MemoryTiles/Tile22MemoryBreakdown.h"

#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/MemoryTiles/TileWell.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Snapshot/StatKind.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <algorithm>

namespace vorbel {
namespace {

using Model = Tile22MemoryBreakdownModel;
constexpr double kGap = 2, kBarHeight = 28, kDuration = 0.45;

View patternCanvas(Model::Part part) {
  return Canvas(part, [part](GraphicsContext& c, Size size) { tile22DrawPattern(part, Rect{{0, 0}, size}, c); });
}

View staticBar(const std::vector<Model::PartValue>& parts) {
  return Canvas(parts, [parts](GraphicsContext& c, Size size) {
    // Each rectangle is given in the bar's own coordinates, not moved to 0, so the hatch lines
    // keep one common origin across the segments.
    for (const Tile22Segment& s : tile22Segments(parts, size.width, kGap)) {
      tile22DrawPattern(s.part, Rect{{s.start, 0}, {s.end - s.start, size.height}}, c);
    }
  });
}

View liveBar(const std::vector<Model::PartValue>& parts) {
  return LayerHost<Tile22BarView>([] { return std::make_unique<Tile22BarView>(); },
                                  [parts](Tile22BarView& v, const EnvironmentValues& env) {
                                    // An environment without a positive display scale falls back
                                    // to 2, because the scale sets the resolution of the pattern
                                    // images.
                                    v.show(parts, env.colorScheme, env.displayScale > 0 ? env.displayScale : 2);
                                  });
}

View legendItem(const Model::PartValue& p, const Theme::Colors& c, ColorScheme scheme) {
  // The model hands over only the number as text, so a lone en dash is how a missing figure is
  // recognised; it becomes StatText::missing() and gets no GB unit.
  const StatText figure = p.gigabytes == "\u2013" ? StatText::missing() : StatText{p.gigabytes, "GB"};
  return HStack(VerticalAlignment::center, 6,
                {patternCanvas(p.part)
                     .frame(FixedFrame{12, 12})
                     .clipShape(RoundedRectangle(3))
                     .overlay(RoundedRectangle(3).strokeBorder(Theme::neutral(scheme, 0.25), 0.5)),
                 Text(Model::title(p.part)).foregroundColor(Theme::neutral(scheme, 0.7)),
                 ValueText(figure, 13, 13, FontWeight::semibold, FontWeight::semibold, c.text1, std::nullopt, 3)})
      .font(Font::system(13))
      .lineLimit(1)
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(Model::title(p.part) + " " + p.gigabytes + " GB");
}

}  // namespace

// Makes a window and a pattern layer for every part up front, so later updates only show, hide or
// move them and segment() finds any part. Actions are off so that the set-up itself does not
// animate.
Tile22BarView::Tile22BarView() {
  LayerTransaction tx;
  tx.setDisableActions();
  for (Part part : Model::allParts) {
    Segment s{Layer::make(), Layer::make()};
    // With the anchor in the corner, a window's position is its top left point, which is what
    // applySegments() sets from a segment's start.
    s.window->setAnchorPoint({0, 0});
    s.window->setMasksToBounds(true);
    s.window->setHidden(true);
    s.window->addSublayer(s.pattern);
    layer().addSublayer(s.window);
    segments_.emplace(part, std::move(s));
  }
}

// A changed look is applied first, without animation and still with the old parts; only then do
// new parts slide in. Equal parts return early, so a repeated sample starts no animation.
void Tile22BarView::show(std::vector<PartValue> parts, ColorScheme scheme, double displayScale) {
  if (scheme != scheme_ || displayScale != scale_) {
    scheme_ = scheme;
    scale_ = displayScale;
    // The redraw check compares only size and scale, so a new colour scheme would keep the old
    // pictures unless this record is cleared.
    drawnFor_.reset();
    applySegments(false);
  }
  if (parts == parts_) return;
  parts_ = std::move(parts);
  applySegments(true);
}

// Before the bar has a width there are no segments and the windows stay hidden, so this call is
// what first brings out parts stored earlier. A resize places them at once, without sliding.
void Tile22BarView::layout() { applySegments(false); }

void Tile22BarView::redrawPatternsIfNeeded() {
  const Size bar = size();
  // Returning before drawnFor_ is set leaves the drawing due, so it happens at the first call with
  // a real size.
  if (!(bar.width > 0) || !(bar.height > 0)) return;
  if (drawnFor_ && drawnFor_->first == bar && drawnFor_->second == scale_) return;
  drawnFor_ = std::pair{bar, scale_};
  ++patternDraws_;
  EnvironmentValues env;
  env.colorScheme = scheme_;
  LayerTransaction tx;
  tx.setDisableActions();
  for (auto& [part, s] : segments_) {
    // Every picture covers the whole bar, not just its segment. New values therefore need no
    // drawing, only another stretch of the same picture.
    auto image = std::make_shared<const QImage>(
        renderImage(patternCanvas(part), RenderOptions{.scale = scale_, .environment = env, .size = bar}));
    s.pattern->setContents(std::move(image), scale_);
    s.pattern->setFrame({{0, 0}, bar});
  }
}

void Tile22BarView::applySegments(bool animated) {
  redrawPatternsIfNeeded();
  const Size bar = size();
  std::map<Part, Tile22Segment> byPart;
  // Parts of 0 bytes get no segment, so a part that is not found in this map is one whose window
  // has to be hidden.
  for (const Tile22Segment& s : tile22Segments(parts_, bar.width, kGap)) byPart.emplace(s.part, s);
  for (auto& [part, s] : segments_) {
    Layer& window = *s.window;
    const auto found = byPart.find(part);
    if (found == byPart.end()) {
      LayerTransaction tx;
      tx.setDisableActions();
      window.setHidden(true);
      continue;
    }
    // A window that was hidden has no meaningful old place, so its part appears where it belongs
    // instead of sliding there.
    const bool wasVisible = animated && !window.model().hidden;
    // Must be read before the new values are set below. It holds what is on screen at this moment,
    // so a sample that arrives in mid-slide carries on from there without a jump.
    const LayerState before = window.presentation();
    const double start = found->second.start, width = found->second.end - found->second.start;
    {
      LayerTransaction tx;
      tx.setDisableActions();
      window.setHidden(false);
      // Position and bounds origin change together: a segment from 102 to 202 sits at x 102 and
      // shows the picture from 102 on, so the picture stands still in the bar while the window
      // moves over it.
      window.setPosition({start, 0});
      // The window shows its own stretch of the whole-bar picture; the compressed stripes
      // start at the segment's edge instead.
      window.setBounds({{part == Part::compressed ? 0 : start, 0}, {width, bar.height}});
    }
    if (!wasVisible) continue;
    // Both values run with the same duration and curve; if only one of them were animated, the
    // pattern would shift against the bar during the slide.
    for (const auto& [key, from, to] :
         {std::tuple<const char*, LayerValue, LayerValue>{"bounds", before.bounds, window.bounds()},
          std::tuple<const char*, LayerValue, LayerValue>{"position", before.position, window.position()}}) {
      window.addAnimation(
          LayerAnimation::basic(key, from, to, kDuration).timed(snappyCurve()).framed(kLiveFrameRates), key);
    }
  }
}

std::vector<Tile22Legend::Row> Tile22Legend::rows(const std::vector<Size>& sizes, double maxWidth) const {
  std::vector<Row> result;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const Size s = sizes[i];
    // At a width of 200, items 100 and 90 wide need 100 + 18 + 90 = 208, so the second starts a
    // new row. An item wider than the limit still gets a row, alone, since an empty row is never
    // broken.
    if (!result.empty() && !result.back().indices.empty() && spacingX + result.back().width + s.width > maxWidth) {
      result.push_back({});
    }
    if (result.empty()) result.push_back({});
    Row& row = result.back();
    row.width += (row.indices.empty() ? 0 : spacingX) + s.width;
    row.height = std::max(row.height, s.height);
    row.indices.push_back(i);
  }
  return result;
}

namespace {
std::vector<Size> idealSizes(const LayoutSubviews& subviews) {
  std::vector<Size> sizes;
  for (const LayoutSubview& v : subviews) sizes.push_back(v.sizeThatFits(ProposedSize::unspecified()));
  return sizes;
}
}  // namespace

Size Tile22Legend::sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const {
  // Without a proposed width nothing wraps, and the size is that of a single row.
  const std::vector<Row> r = rows(idealSizes(subviews), proposal.width.value_or(kInfinity));
  double width = 0, height = 0;
  for (const Row& row : r) width = std::max(width, row.width);
  for (std::size_t i = 0; i < r.size(); ++i) height += r[i].height + (i > 0 ? spacingY : 0);
  // A finite proposal is taken in full even when the rows are narrower; otherwise the widest row
  // decides.
  return {proposal.width && std::isfinite(*proposal.width) ? *proposal.width : width, height};
}

void Tile22Legend::placeSubviews(Rect bounds, ProposedSize, const LayoutSubviews& subviews) const {
  const std::vector<Size> sizes = idealSizes(subviews);
  double y = bounds.minY();
  for (const Row& row : rows(sizes, bounds.width())) {
    double x = bounds.minX();
    for (std::size_t i : row.indices) {
      // Centres each item in its row: an item 16 high in a row of 20 is placed 2 lower.
      subviews[i].place({x, y + (row.height - sizes[i].height) / 2});
      x += sizes[i].width + spacingX;
    }
    y += row.height + spacingY;
  }
}

View Tile22MemoryBreakdown::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  const StatName& name = StatName::memoryBreakdown;
  ViewList children{ChartHeader{name.full(), name.symbol(), model.total, labels}};
  if (model.parts.empty()) {
    // The text takes the bar's height, so it fills the same place under the header.
    children.push_back(Text(model.emptyText)
                           .font(Font::system(13, FontWeight::medium))
                           .foregroundColor(c.off)
                           .frame(FixedFrame{.height = kBarHeight}));
  } else {
    const View bar = liveLevelMoves(env, machine) ? liveBar(model.parts) : staticBar(model.parts);
    children.push_back(bar.frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = kBarHeight, .maxHeight = kBarHeight})
                           .clipShape(RoundedRectangle(7))
                           .overlay(RoundedRectangle(7).strokeBorder(Theme::neutral(env.colorScheme, 0.12), 0.5))
                           .accessibilityHidden());
    ViewList items;
    for (const Model::PartValue& p : model.parts) items.push_back(legendItem(p, c, env.colorScheme));
    children.push_back(CustomLayout(Tile22Legend{}, std::move(items)));
  }
  return tileWell(std::move(children), 10, 20, env);
}

}  // namespace vorbel
