/*
 * Turns a strip model into one row of views. body takes the palette and motion settings from the
 * environment, pieces() merges the slots into numbers, runs of bars, core groups and dividers, and
 * StripDrawing draws each piece. The static helpers give callers a count, a colour or a width
 * without drawing, so the grouping rules in pieces() and beginsPiece have to stay in step. Nothing
 * is kept from one drawing to the next.
 */
#include "MonitorUI/MenuBar/MenuBarStripView.h"

#include "MonitorUI/MenuBar/MenuBarItemLook.h"

#include "MonitorUI/Charts/GraphMotion.h"
#include "MonitorUI/Charts/LiveLevel.h"
#include "MonitorUI/Charts/NumberRollView.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/StateStyle.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Layouts/FloatingPanelRunnerReading.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <cmath>

namespace vorbel {
namespace {

using Item = MenuBarItem;

constexpr double kFontSize = 13;
constexpr double kSmallSize = 11;
constexpr double kBarHeight = 14;

Font stripFont() { return MenuBarStripView::figureFont(); }

// Both staticText and rolling ask this, so the hidden copy that reserves the width and the figure
// drawn over it are laid out alike.
bool unitJoinsNumber(const std::string& unit) { return unit.empty() || unit == "\u00B0F" || unit == "\u00B0C" || unit == "%"; }

// Number and unit as plain text: one text for the short units, else the unit smaller beside it.
View staticText(const StatText& text) {
  if (unitJoinsNumber(text.unit)) return Text(text.number + text.unit).lineLimit(1);
  return HStack(VerticalAlignment::firstTextBaseline, 2,
                {Text(text.number), Text(text.unit).font(Font::system(kSmallSize, FontWeight::medium))})
      .lineLimit(1);
}

// Refers to the view and the palette of the body call that made it, so it must not outlive that
// call.
struct StripDrawing {
  const MenuBarStripView& view;
  const MenuBarPalette& palette;
  ColorScheme scheme;
  bool barsMove;  // rolling, live, graph motion on and reduce motion off

  const MenuBarStripModel& model() const { return view.model; }
  double symbolSize() const { return model().look == MenuBarStyle::numbers ? 13 : 12; }
  Color quietColor() const { return model().isLive ? palette.word : palette.off; }

  View symbol(const std::string& name) const {
    return SymbolSource::image(name).font(Font::system(symbolSize(), FontWeight::semibold));
  }

  // The item's symbol, or while live a warm or hot state's symbol for the two items whose
  // symbol names their state; a hidden copy of the item's symbol keeps the width.
  View statSymbol(const MenuBarStripView::Number& n) const {
    const std::string& own = name(n.item).symbol();
    std::string shown = own;
    const bool namesState = n.item == Item::memoryPressure || n.item == Item::gpuClock;
    if (namesState && model().isLive && (n.reading.level == HeatLevel::warm || n.reading.level == HeatLevel::hot)) {
      // The scheme can be fixed because just the shape flag and the symbol name are read; the
      // colour comes from number().
      const StateStyle& style = StateStyle::of(*n.reading.level, ColorScheme::dark);
      if (style.drawsShape) shown = style.symbolName;
    }
    return ZStack({symbol(own).hidden(), symbol(shown)});
  }

  // The figure's digits roll into place: the label's hidden number keeps the room, the rolling
  // host draws the number over it.
  View rolling(const StatText& text, Color color) const {
    // A joined unit takes the number's size and weight with no gap; any other unit is smaller,
    // medium and 2 away, the same figures staticText uses. A difference between the two could let
    // the number outgrow its reserved room.
    const bool joins = unitJoinsNumber(text.unit);
    ValueTextLabel label{ValueTextContent::from(text), kFontSize, FontWeight::semibold, joins ? kFontSize : kSmallSize,
                         joins ? FontWeight::semibold : FontWeight::medium, color, std::nullopt, joins ? 0.0 : 2.0, 0.0, color,
                         scheme, true};
    return View(label);
  }

  View value(const MenuBarStripView::Number& n, Color color) const {
    View live = view.rolls ? rolling(n.reading.text, color) : staticText(n.reading.text);
    // Leading alignment puts the spare room after the figure, so 98°F starts at the same place as
    // 104°F inside the room kept for 999°F.
    return ZStack(Alignment::leading(), {staticText(MenuBarStripView::widestText(n.item)).hidden(), live});
  }

  View number(const MenuBarStripView::Number& n) const {
    ViewList parts;
    if (model().showsIcons) {
      if (auto badge = MenuBarStripView::badgeSymbol(n.item, model().slots)) parts.push_back(symbol(*badge).foregroundStyle(quietColor()));
      parts.push_back(statSymbol(n));
    }
    if (model().showsWords && n.item != Item::everyCore) {
      parts.push_back(Text(name(n.item).shortName()).font(Font::system(kSmallSize, FontWeight::medium)).foregroundColor(quietColor()));
    }
    const Color color = palette.color(n.reading, model().look, model().isLive);
    parts.push_back(value(n, color));
    // The badge and the word already carry the quiet colour; the stat symbol and a static figure
    // have none of their own and take this one.
    return HStack(VerticalAlignment::center, 3, std::move(parts)).foregroundStyle(color);
  }

  View bar(const StripBar& b, double width, double radius) const {
    // A fill of 0.25 gives h = 3.5, so the mark starts at y = 10.5 and ends at the bar's lower
    // edge, 14.
    const double h = MenuBarStripView::fillHeight(b, kBarHeight);
    // The fill rises from the bottom: y measured downward from the bar's top.
    LiveLevelMark fill{"fill", {{0, kBarHeight - h}, {width, h}}, radius, MenuBarStripView::fillColor(b, palette)};
    return RoundedRectangle(radius)
        .fill(palette.track)
        .frame(FixedFrame{.width = width, .height = kBarHeight})
        .overlay(LiveLevel{{fill}, barsMove, LiveLevelPace::flowing, false})
        .clipShape(RoundedRectangle(radius));
  }

  // A number alone, centred over the widest number of its item.
  View bareNumber(const MenuBarStripView::Number& n) const {
    return ZStack({Text(MenuBarStripView::widestText(n.item).number).hidden(), Text(n.reading.text.number)})
        .lineLimit(1)
        .foregroundStyle(palette.color(n.reading, model().look, model().isLive));
  }

  View barePiece(const MenuBarStripView::Piece& p) const {
    if (const auto* n = std::get_if<MenuBarStripView::Number>(&p)) return bareNumber(*n);
    return piece(p);
  }

  View piece(const MenuBarStripView::Piece& p) const {
    if (const auto* n = std::get_if<MenuBarStripView::Number>(&p)) return number(*n);
    if (const auto* b = std::get_if<MenuBarStripView::Bars>(&p)) {
      ViewList bars;
      for (const StripBar& x : b->bars) bars.push_back(bar(x, 4, 1.5));
      return HStack(VerticalAlignment::bottom, 2, std::move(bars));
    }
    if (const auto* c = std::get_if<MenuBarStripView::Cores>(&p)) {
      ViewList groups;
      for (const auto& group : c->groups) {
        ViewList bars;
        for (const StripBar& x : group) bars.push_back(bar(x, 2, 1));
        groups.push_back(HStack(VerticalAlignment::bottom, 1, std::move(bars)));
      }
      return HStack(VerticalAlignment::bottom, 4, std::move(groups));
    }
    // Divider is the alternative left over; a new kind of piece without a branch above would be
    // drawn as a divider.
    return Rectangle().fill(palette.divider).frame(FixedFrame{.width = 1, .height = 12});
  }
};

}  // namespace

// Works by looking at the last piece already made: a number after a number gets a divider, a bar
// after bars joins them. Number, number, bar, bar, number becomes Number, Divider, Number, Bars of
// two, Number.
std::vector<MenuBarStripView::Piece> MenuBarStripView::pieces(const std::vector<StripSlot>& slots) {
  std::vector<Piece> out;
  for (const StripSlot& slot : slots) {
    if (const StripReading* r = slot.reading()) {
      if (!out.empty() && std::holds_alternative<Number>(out.back())) out.push_back(Divider{});
      out.push_back(Number{slot.item, *r});
    } else if (const StripBar* b = slot.bar()) {
      if (!out.empty() && std::holds_alternative<Bars>(out.back())) {
        std::get<Bars>(out.back()).bars.push_back(*b);
      } else {
        out.push_back(Bars{{*b}});
      }
    } else if (const StripCores* c = slot.cores()) {
      out.push_back(Cores{c->groups});
    }
  }
  return out;
}

namespace {

// Whether a slot begins a piece of its own after `previous`: bar slots that follow each other
// share one.
bool beginsPiece(const StripSlot& slot, const StripSlot* previous) {
  return !(slot.bar() && previous && previous->bar());
}

}  // namespace

// Each true adds 1. Number, number, bar, bar, number counts 4, while pieces() returns 5 entries
// with its divider.
std::size_t MenuBarStripView::pieceCount(const std::vector<StripSlot>& slots) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) count += beginsPiece(slots[i], i ? &slots[i - 1] : nullptr);
  return count;
}

std::size_t MenuBarStripView::slotsOfFirstPieces(const std::vector<StripSlot>& slots, std::size_t count) {
  std::size_t pieces = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // The slot that begins piece count + 1 ends the answer. For number, number, bar, bar, number
    // and a count of 3, slot 4 begins the fourth piece, so 4 slots are returned and the run of
    // bars stays whole. A count of 0 gives 0.
    if (beginsPiece(slots[i], i ? &slots[i - 1] : nullptr) && ++pieces > count) return i;
  }
  return slots.size();
}

std::optional<std::string> MenuBarStripView::badgeSymbol(MenuBarItem item, const std::vector<StripSlot>& slots) {
  const std::string& own = name(item).symbol();
  for (const StripSlot& slot : slots) {
    // The test works both ways, so two numbers that share a symbol both get chipSymbol's answer;
    // bars and core groups do not count as the other number.
    if (slot.reading() && slot.item != item && name(slot.item).symbol() == own) return chipSymbol(item);
  }
  return std::nullopt;
}

// Digits of equal width are what make widestText work: 999 is then as wide as any three digits.
Font MenuBarStripView::figureFont() { return Font::system(kFontSize, FontWeight::semibold).monospacedDigit(); }

StatText MenuBarStripView::widestText(MenuBarItem item) {
  if (showsPercent(item)) return {"100", "%"};
  switch (item) {
    case Item::cpuTemp:
    case Item::gpuTemp: return {"999", "\u00B0F"};
    case Item::swap:
    case Item::gpuMemory:
    case Item::aiMemory: return {"999", "GB"};
    case Item::power: return {"999", "W"};
    case Item::fans: return {"9,999", "rpm"};
    case Item::networkDown:
    case Item::networkUp:
    case Item::swapActivity:
    case Item::diskRead:
    case Item::diskWrite: return {"999", "MB/s"};
    case Item::modelsLoaded: return {"99", ""};
    // The minus sign is part of the reserved width, so a change of sign does not shift the strip.
    case Item::batteryPower: return {"\u2212" "140", "W"};
    case Item::tokensPerSecond: return FloatingPanelRunnerReading::widestSpeed();
    default: return {"999", ""};
  }
}

double MenuBarStripView::fillHeight(const StripBar& bar, double height) {
  // NaN, infinities and negatives draw nothing, and a fill above 1 stops at the full height: 1.3
  // in a bar of 14 gives 14.
  if (!std::isfinite(bar.fill) || bar.fill <= 0) return 0;
  return height * std::min(bar.fill, 1.0);
}

Color MenuBarStripView::fillColor(const StripBar& bar, const MenuBarPalette& palette) {
  // Neutral wins over heat. A bar without heat takes the off colour, and that check has to come
  // before the dereference.
  if (bar.isNeutral) return palette.machineIcon;
  if (!bar.heat) return palette.off;
  return palette.rampColor(*bar.heat);
}

View MenuBarStripView::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const MenuBarPalette palette = MenuBarPalette::make(env.colorScheme);
  // Bars animate when all four conditions hold; a strip that is not live is drawn still.
  const bool barsMove = rolls && model.isLive && GraphMotion::isOn() && !env.reduceMotion;
  const StripDrawing drawing{*this, palette, env.colorScheme, barsMove};
  // A bare view draws one piece. front() is reached with at least one slot, and what it returns is
  // not a divider, since a divider is added just after a number.
  if (bare) {
    View shown = model.slots.empty() ? SymbolSource::image(std::string(emptySymbol)).foregroundStyle(palette.text)
                                     : drawing.barePiece(pieces(model.slots).front());
    return shown.font(stripFont()).fixedSize().accessibilityHidden();
  }
  ViewList content;
  if (model.slots.empty()) {
    content.push_back(SymbolSource::image(std::string(emptySymbol)).foregroundStyle(palette.text));
  } else {
    for (const Piece& p : pieces(model.slots)) content.push_back(drawing.piece(p));
  }
  return HStack(VerticalAlignment::center, 8, std::move(content))
      .font(stripFont())
      .frame(FixedFrame{.height = 22})
      .padding(Edge::horizontal, 8)
      .fixedSize()
      .accessibilityHidden();
}

}  // namespace vorbel
