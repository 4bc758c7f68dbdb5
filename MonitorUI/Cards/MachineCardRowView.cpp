// The drawing of a machine row. Every length is scaled by the layout's size; small texts never
// go below 11 points. Labels, icons, values and captions keep the size of their widest sample,
// so a row keeps its width from sample to sample.
#include "MonitorUI/Cards/CardPieces.h"
#include "MonitorUI/Cards/MachineCardRow.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Grid.h"
#include "Platform/ViewKit/Text.h"

#include <algorithm>

namespace vorbel {
namespace {

namespace Row = Theme::Row;
using Style = FloatingPanelStat::ValueStyle;

// An unset unitColor lets the unit take the number's own colour, as textValue does with value_or.
struct RowValueSizes {
  double number;
  double unit;
  FontWeight unitWeight;
  std::optional<Color> unitColor;
  double unitGap;
};

// Sizes and gaps grow with the scale while weights and colours stay fixed. At a scale of 1.5 a
// percent value gets 24 points for both number and sign with no gap, and a quiet unit gets 18
// points beside a 24 point number with a gap of 3. The return after the switch covers a value
// outside the named styles.
RowValueSizes valueSizes(Style style, double s, const Theme::Colors& c) {
  switch (style) {
    case Style::temperature: return {22 * s, Row::temperatureUnitSize * s, FontWeight::semibold, std::nullopt, 2 * s};
    case Style::percent: return {16 * s, 16 * s, FontWeight::semibold, std::nullopt, 0};
    case Style::quietUnit:
    case Style::text: return {16 * s, 12 * s, FontWeight::medium, c.text3, 2 * s};
  }
  return {16 * s, 12 * s, FontWeight::medium, c.text3, 2 * s};
}

// The status text and notes of a row: quiet words that never go below 11 points.
View quietText(const std::string& text, double s, const Theme::Colors& c) {
  return Text(text).font(Font::system(std::max(11.0, Row::statusLineSize * s), FontWeight::medium)).foregroundColor(c.text3Mid).lineLimit(1);
}

// A row's parts side by side in a line of the row's height, or stacked in a column layout.
View framedAsRow(ViewList parts, const FloatingPanelLayout& layout) {
  // A column layout gets no fixed height, because its grid grows with the number of cells; the
  // line form is pinned to one scaled row height.
  const double s = layout.size.scale();
  if (layout.shape == FloatingPanelShape::column) return VStack(HorizontalAlignment::leading, 0, std::move(parts));
  return HStack(VerticalAlignment::center, Row::gap * s, std::move(parts)).frame(FixedFrame{.height = Row::height * s});
}

// The one draw state of a row: its scale, colours and layout.
struct RowDrawing {
  // Holds references to the row and the colours, so it must not outlive the body call that builds
  // it. That call fills it as an aggregate, so the order of the fields (row, s, scheme, c, then
  // locale and timeZone at the end) has to match the initializer there.
  const MachineCardRow& row;
  double s;
  ColorScheme scheme;
  const Theme::Colors& c;

  bool isColumn() const { return row.layout.shape == FloatingPanelShape::column; }
  // A 12 point text at a scale of 0.8 would be 9.6 points and is raised to 11; at 1.5 it is 18 and
  // passes unchanged.
  double small(double size) const { return std::max(11.0, size * s); }
  Color color(ColorToken token) const { return Theme::color(token, scheme); }

  View word(const std::string& text) const {
    return Text(text).font(Font::system(small(Row::wordSize), FontWeight::medium)).foregroundColor(c.text3).lineLimit(1);
  }

  // In a grid an absent label or icon still has to fill its column, or the cells after it would
  // shift left; a zero-sized clear view does that. A line has no columns to keep, so there an
  // empty view is enough.
  View emptyCell() const { return isColumn() ? View(Color::clear()).frame(FixedFrame{.width = 0, .height = 0}) : View(); }

  View label(const FloatingPanelStat& stat) const {
    if (!stat.label) return emptyCell();
    if (const auto* symbol = std::get_if<FloatingPanelStat::Symbol>(&*stat.label)) {
      return CardIcon{symbol->name, c.text3, row.layout.labels, Row::iconSize * s, false, std::nullopt};
    }
    const auto& w = std::get<FloatingPanelStat::Word>(*stat.label);
    // The hidden words are stacked on one another, so the stack is as wide as the widest of them.
    // The visible word is an overlay, which takes no part in sizing, so changing it doesn't move
    // the cells beside it.
    ViewList reserved;
    for (const std::string& text : w.reserved) reserved.push_back(word(text).hidden());
    return ZStack(Alignment::leading(), std::move(reserved)).overlay(word(w.text), Alignment::leading());
  }

  // The reserved symbol sets the size of the slot and is itself hidden. With no current symbol the
  // empty slot is still returned, so an icon that comes and goes leaves the value where it was.
  View icon(const FloatingPanelStat& stat) const {
    if (!stat.reservedSymbol) return emptyCell();
    const LabelMode labels = stat.alwaysShowsIcon ? LabelMode::both : row.layout.labels;
    const double size = (stat.style == Style::temperature ? Row::temperatureIconSize : Row::iconSize) * s;
    const Color tint = color(stat.iconColor);
    View reserved = View(CardIcon{*stat.reservedSymbol, tint, labels, size, false, std::nullopt}).hidden();
    if (!stat.symbol) return reserved;
    return reserved.overlay(CardIcon{*stat.symbol, tint, labels, size, false, std::nullopt});
  }

  static ValueTextContent contentOf(const StatText& text) { return ValueTextContent::from(text); }

  // Stacks every sample invisibly, giving a box as wide and as tall as the largest. Only the
  // number and unit sizes, weights and gap matter here; the colours and the scheme passed along
  // are not seen.
  View samples(const FloatingPanelStat& stat, const RowValueSizes& v) const {
    ViewList hidden;
    for (const StatText& sample : stat.samples) {
      hidden.push_back(View(ValueTextLabel{contentOf(sample), v.number, FontWeight::semibold, v.unit, v.unitWeight, c.text1, v.unitColor,
                                           v.unitGap, std::nullopt, c.off, ColorScheme::dark, false})
                           .hidden());
    }
    return ZStack(Alignment::leading(), std::move(hidden));
  }

  // Draws a value of the text style, which value() lays over its samples. A blank stat draws
  // nothing, and a missing one goes through ValueTextLabel instead of the number and unit parts
  // below.
  View textValue(const FloatingPanelStat& stat, const RowValueSizes& v) const {
    if (stat.isBlank) return View();
    if (stat.text.isMissing()) {
      return ValueTextLabel{contentOf(stat.text), v.number, FontWeight::semibold, v.unit, v.unitWeight, c.text1, v.unitColor, v.unitGap,
                            std::nullopt, c.off, scheme, false};
    }
    const Color number = color(stat.numberColor);
    ViewList parts{Text(stat.text.number)
                       .font(Font::system(v.number, FontWeight::semibold))
                       .foregroundColor(number)
                       .lineLimit(1)
                       .truncationMode(TruncationMode::middle)};
    const std::string& unit = stat.text.unit;
    if (!unit.empty()) {
      // Fixed size and a higher priority keep the unit whole, so when space is short it is the
      // number that gets cut.
      parts.push_back(Text(unit).font(Font::system(v.unit, v.unitWeight)).foregroundColor(v.unitColor.value_or(number)).fixedSize().layoutPriority(1));
    }
    // A percent sign or a unit that begins with a degree sign touches the number; a unit such as
    // "GB" keeps the gap.
    const bool tight = unit == "%" || unit.rfind("\u00B0", 0) == 0;
    return HStack(VerticalAlignment::center, tight ? 0 : v.unitGap, std::move(parts));
  }

  View value(const FloatingPanelStat& stat) const {
    const RowValueSizes v = valueSizes(stat.style, s, c);
    if (stat.style != Style::text) {
      // Here the live value shares the stack with its samples, so one wider than all of them
      // widens the cell instead of being cut. The text style below uses an overlay, which is
      // offered just the samples' size.
      View live = ValueText(stat.text, v.number, v.unit, FontWeight::semibold, v.unitWeight, color(stat.numberColor), v.unitColor, v.unitGap);
      return ZStack(Alignment::leading(), {samples(stat, v), live});
    }
    // A text value is shortened to its widest sample, so a long model name is cut in the middle.
    View line = samples(stat, v).overlay(textValue(stat, v), Alignment::leading());
    if (!stat.captionSample) return line;
    auto caption = [&](const std::string& text) {
      return Text(text).font(Font::system(small(Row::wordSize), FontWeight::medium)).foregroundColor(c.text3).lineLimit(1);
    };
    // The hidden sample holds the caption line open, so the cell keeps its height when the caption
    // is absent or the value is missing.
    View captionLine = caption(*stat.captionSample).hidden();
    if (stat.caption && !stat.text.isMissing()) captionLine = captionLine.overlay(caption(*stat.caption), Alignment::leading());
    return VStack(HorizontalAlignment::leading, 0, {line, captionLine});
  }

  // Makes the cell one spoken element with a name and a value, in place of its separate label,
  // icon and texts. A blank cell is left out of the spoken order but keeps its place on screen.
  static View spoken(View cell, const FloatingPanelStat& stat) {
    return cell.accessibilityElement(AccessibilityChildBehavior::ignore)
        .accessibilityLabel(stat.spokenName)
        .accessibilityValue(stat.spokenValue)
        .accessibilityHidden(stat.isBlank);
  }

  View cellsInARow(const std::vector<FloatingPanelStat>& stats) const {
    ViewList cells;
    for (const FloatingPanelStat& stat : stats) {
      ViewList parts;
      if (stat.label) parts.push_back(label(stat).accessibilityHidden());
      if (stat.reservedSymbol) parts.push_back(icon(stat).accessibilityHidden());
      parts.push_back(value(stat));
      // Fixed size stops a tight panel from squeezing a cell and shortening its parts.
      cells.push_back(spoken(HStack(VerticalAlignment::center, Row::itemGap * s, std::move(parts)).fixedSize(), stat));
    }
    return HStack(VerticalAlignment::center, Row::gap * s, std::move(cells));
  }

  View cellsInAGrid(const std::vector<FloatingPanelStat>& stats) const {
    // A label or icon column exists when at least one stat needs it. Each row then adds a cell for
    // that column, empty if need be through emptyCell, so the values line up. If no stat has a
    // label, the column and its gap are both gone.
    const bool anyLabel = std::any_of(stats.begin(), stats.end(), [](const auto& x) { return x.label.has_value(); });
    const bool anyIcon = std::any_of(stats.begin(), stats.end(), [](const auto& x) { return x.reservedSymbol.has_value(); });
    const double line = Row::columnLineHeight * s;
    std::vector<GridItem> rows;
    for (const FloatingPanelStat& stat : stats) {
      ViewList cells;
      if (anyLabel) cells.push_back(label(stat).accessibilityHidden().frame(FixedFrame{.height = line, .alignment = Alignment::topLeading()}));
      if (anyIcon) {
        cells.push_back(icon(stat).accessibilityHidden().frame(FixedFrame{.height = line, .alignment = Alignment::top()})
                            .gridColumnAlignment(HorizontalAlignment::center));
      }
      const bool captioned = stat.captionSample.has_value();
      // A captioned cell is taller by the caption's height and aligned to the top, which keeps its
      // value level with the label in the same row; a plain cell is centred in the line.
      cells.push_back(spoken(value(stat).fixedSize().frame(FixedFrame{.height = line + (captioned ? Row::captionLineHeight * s : 0),
                                                                       .alignment = captioned ? Alignment::topLeading() : Alignment::leading()}),
                             stat));
      rows.emplace_back(GridRow{std::move(cells)});
    }
    return Grid(Alignment::leading(), Row::columnGap * s, 0, std::move(rows));
  }

  View stateWord() const {
    using Presence = MachineCardModel::Presence;
    const MachineCardModel& m = row.model;
    if (m.presence != Presence::live && m.presence != Presence::waiting) return View();
    // A calm state with nothing to report gets no word, so the header shows one just when there is
    // something to say.
    if (!m.pill || m.pill->isPlainCalm()) return View();
    StateStyle pill = m.pill->style(scheme);
    if (!pill.word) return View();
    return View(StateMark{pill, pill.word, small(11), false, 24, 10, std::nullopt, true}).fixedSize().accessibilityHidden();
  }

  View header() const {
    const MachineCardModel& m = row.model;
    View name = Text(m.name).font(Font::system(14 * s, FontWeight::semibold)).foregroundColor(c.text1).lineLimit(1);
    name = name.accessibilityLabel(m.spokenTitle());
    if (row.onOpenDetail) name = detailButton(name, row.onOpenDetail);
    View framed = HStack(VerticalAlignment::center, Row::nameGap * s,
                         {CardDot{m.status.style(scheme), {Row::dotSize * s, Row::dotHalo * s, false, 13 * s}}, name})
                      .frame(FixedFrame{.width = Row::nameWidth * s, .alignment = Alignment::leading()});
    // As an overlay moved down by an offset, the word adds no height to the line, and the name
    // stays put when a word appears.
    if (!isColumn()) return framed.overlay(stateWord().offset(0, Row::stateWordOffset * s), Alignment::leading());
    // In a column the word has a line of its own, kept even when there is no word, so the grid
    // below doesn't jump. Its base has zero width, so a long word hangs over without widening the
    // header.
    View wordLine = View(Color::clear())
                        .frame(FixedFrame{.width = 0, .height = Row::stateWordLineHeight * s})
                        .overlay(stateWord(), Alignment::topLeading());
    return VStack(HorizontalAlignment::leading, 0, {framed.frame(FixedFrame{.height = Row::columnLineHeight * s}), wordLine});
  }

  // A status text comes before a note, and row.content() sets a note only when there is no status
  // text.
  View content() const {
    const MachineCardRow::Content content = row.content(timeFormat());
    auto quiet = [&](const std::string& text) { return quietText(text, s, c); };
    View cells = content.stats.empty() ? View() : (isColumn() ? cellsInAGrid(content.stats) : cellsInARow(content.stats));
    if (content.statusText && content.stats.empty()) return quiet(*content.statusText);
    if (content.statusText) {
      // The cells stay in the layout unseen, so a machine going offline leaves the row as wide as
      // before, with the status drawn over their place.
      return cells.hidden().accessibilityHidden().overlay(quiet(*content.statusText),
                                                          isColumn() ? Alignment::topLeading() : Alignment::leading());
    }
    if (content.note) return quiet(*content.note);
    return cells;
  }

  LastSeenFormat timeFormat() const;
  std::string locale;
  std::string timeZone;
};

// No date part and a short time, in the locale and time zone of the environment.
LastSeenFormat RowDrawing::timeFormat() const { return {DateFormatStyle::none, DateFormatStyle::short_, locale, timeZone}; }

}  // namespace

View MachineCardRow::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const RowDrawing d{*this, layout.size.scale(), env.colorScheme, Theme::colors(env), env.locale, env.timeZone};
  ViewList parts;
  if (layout.showsName) parts.push_back(d.header());
  parts.push_back(d.content());
  return framedAsRow(std::move(parts), layout);
}

// Needs no model, and shares framedAsRow with body so that such a line has the same height as a
// machine's row in a line layout.
View MachineCardRow::quietRow(const std::string& text, const FloatingPanelLayout& layout, const Theme::Colors& colors) {
  return framedAsRow({quietText(text, layout.size.scale(), colors)}, layout);
}

}  // namespace vorbel
