/*
 * Draws the token sheet as eight titled sections, one below the other. TokenSheet::body takes the
 * colour scheme from the context, looks up the theme's colours for it once and hands them to free
 * functions that keep no state and return a View. Most sections depend on the theme alone, while
 * values() also reads the snapshot, the demo machine's chip and the current temperature unit. The
 * swatch lists are written out by hand, so a new theme colour gets a named swatch only when it is
 * added to one of them.
 */
#include "Vorbel/Screenshots/TokenSheet.h"

#include <string>
#include <utility>

#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/StatLabel.h"
#include "MonitorUI/Theme/StateStyle.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Board/MachineHeatReading.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {
namespace {

using Colors = Theme::Colors;

// What `second` does depends on who draws the swatch: colourSwatch adds it as a strip of its own,
// backgroundSwatch strokes it as a border, and trackSwatch and dividerSwatch ignore it.
struct Swatch {
  std::string name;
  Color color;
  std::optional<Color> second;  // the tint of a state colour, the border of a background
};

View caption(const std::string& text, double size, const Color& color) {
  return Text(text).font(Font::system(size, FontWeight::medium)).foregroundStyle(color);
}

View section(const std::string& title, View body, const Colors& c) {
  return VStack(HorizontalAlignment::leading, 10,
                {Text(title).font(Font::system(13, FontWeight::semibold)).foregroundStyle(c.text1), std::move(body)});
}

// Without a second colour the swatch is shorter by the strip's 14 and one gap of 6. swatchRow
// therefore aligns at the top, which keeps the large fills level.
View colourSwatch(const Swatch& s, const Colors& c) {
  ViewList parts{RoundedRectangle(8).fill(s.color).frame(FixedFrame{.width = 80, .height = 44})};
  if (s.second) parts.push_back(RoundedRectangle(6).fill(*s.second).frame(FixedFrame{.width = 80, .height = 14}));
  parts.push_back(caption(s.name, 11, c.text2));
  return VStack(HorizontalAlignment::leading, 6, std::move(parts));
}

View swatchRow(const std::vector<Swatch>& swatches, const Colors& c) {
  ViewList row;
  for (const Swatch& s : swatches) row.push_back(colourSwatch(s, c));
  return HStack(VerticalAlignment::top, 12, std::move(row));
}

// The names on the mid-gray panel: dark enough for its light grey.
View panelName(const std::string& name) { return caption(name, 11, Color::black().withOpacity(0.7)); }

// strokeBorder draws its line inside the shape, so swatches with and without a border are both 80
// x 44.
View backgroundSwatch(const Swatch& s) {
  View fill = RoundedRectangle(6).fill(s.color).frame(FixedFrame{.width = 80, .height = 44});
  if (s.second) fill = fill.overlay(RoundedRectangle(6).strokeBorder(*s.second, 0.5));
  return VStack(HorizontalAlignment::leading, 4, {std::move(fill), panelName(s.name)});
}

View trackSwatch(const Swatch& s) {
  return VStack(HorizontalAlignment::leading, 4,
                {Capsule(RoundedCornerStyle::continuous).fill(s.color).frame(FixedFrame{.width = 80, .height = 8}),
                 panelName(s.name)});
}

// The line is 0.5 high with 4 of padding above and below, 8.5 in all, so its name sits nearly
// level with the names under the tracks, which are 8 high and share the row.
View dividerSwatch(const Swatch& s) {
  return VStack(HorizontalAlignment::leading, 4,
                {Rectangle().fill(s.color).frame(FixedFrame{.width = 80, .height = 0.5}).padding(Edge::vertical, 4),
                 panelName(s.name)});
}

View panelRow(ViewList swatches) { return HStack(VerticalAlignment::top, 12, std::move(swatches)).padding(12); }

// The gray is fixed at 0.5 in both schemes, which is why panelName uses a fixed black and not a
// theme colour. Each row brings its own padding of 12, so the stack adds no spacing.
View midGrayPanel(const Colors& c) {
  ViewList backgrounds;
  for (const Swatch& s : std::vector<Swatch>{{"dropdownBg", c.dropdownBg, c.dropdownBorder},
                                             {"floatBg", c.floatBg, c.floatBorder},
                                             {"widgetBg", c.widgetBg, c.widgetBorder},
                                             {"cardBg", c.cardBg, c.cardBorder},
                                             {"chartWell", c.chartWell, std::nullopt},
                                             {"button", c.button, std::nullopt},
                                             {"buttonWake", c.buttonWake, std::nullopt}}) {
    backgrounds.push_back(backgroundSwatch(s));
  }
  ViewList lines;
  for (const Swatch& s : std::vector<Swatch>{{"trackMemory", c.trackMemory},
                                             {"trackApp", c.trackApp},
                                             {"trackCore", c.trackCore},
                                             {"trackMenuBar", c.trackMenuBar}}) {
    lines.push_back(trackSwatch(s));
  }
  for (const Swatch& s : std::vector<Swatch>{{"divider", c.divider}, {"widgetDivider", c.widgetDivider}}) {
    lines.push_back(dividerSwatch(s));
  }
  return VStack(HorizontalAlignment::leading, 0, {panelRow(std::move(backgrounds)), panelRow(std::move(lines))})
      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()})
      .background(Color::gray(0.5), RoundedRectangle(12));
}

// The percentages are typed into the texts and not read from the colours, so a changed opacity in
// the theme needs its line changed here too.
View opacityLines(const Colors& c) {
  ViewList lines;
  for (const auto& [text, colour] : std::vector<std::pair<std::string, Color>>{
           {"text1  92%: primary text and calm numbers", c.text1},
           {"text2  60%: labels and units", c.text2},
           {"text3  55%: sublines and footers", c.text3},
           {"text3Mid  50%: offline row text", c.text3Mid},
           {"text3Low  45%: axis labels and footnotes", c.text3Low}}) {
    lines.push_back(caption(text, 13, colour));
  }
  lines.push_back(HStack(VerticalAlignment::center, 8,
                         {SymbolSource::image("fan"), Text("iconNeutral  60%: fan, arrow and disk icons")})
                      .font(Font::system(13, FontWeight::medium))
                      .foregroundStyle(c.iconNeutral));
  return VStack(HorizontalAlignment::leading, 6, std::move(lines));
}

View heatRampStrip(const Colors& c) {
  constexpr int steps = 100;
  ViewList cells;
  // Dividing by 99 and not 100 makes the first cell exactly 0 and the last exactly 1; cell 50
  // shows 50 / 99, about 0.505. The double keeps the division from being cut to an integer.
  for (int i = 0; i < steps; ++i) cells.push_back(Rectangle().fill(heatRamp(i / double(steps - 1))));
  // The cells have no width of their own and share the row's. Clipping the finished row rounds
  // only the strip's outer corners.
  View strip = HStack(VerticalAlignment::center, 0, std::move(cells))
                   .frame(FixedFrame{.height = 24})
                   .clipShape(RoundedRectangle(6));
  View captions = HStack(VerticalAlignment::center, std::nullopt,
                         {caption("cool 0", 11, c.text3Low), Spacer(),
                          caption("calm to 0.55, warm to 0.80, hot to 1", 11, c.text3Low), Spacer(),
                          caption("1 deep red", 11, c.text3Low)});
  return VStack(HorizontalAlignment::leading, 6, {std::move(strip), std::move(captions)});
}

// How full the state's gauge is, as a bar 4 x 14 on its track.
View fillGauge(double fill, const Colors& c) {
  constexpr double height = 14;
  // Bottom alignment makes the bar grow upwards: a fill of 0.5 covers 7 of the 14. The bar is
  // painted in the inherited foreground, so the caller has to set foregroundStyle around it, as
  // statePill does.
  return ZStack(Alignment::bottom(),
                {RoundedRectangle(2).fill(c.trackMenuBar),
                 RoundedRectangle(2).fill(ShapeStyle::foreground()).frame(FixedFrame{.height = fill * height})})
      .frame(FixedFrame{.width = 4, .height = height});
}

View statePill(const StateStyle& style, const Colors& c) {
  View symbol = SymbolSource::image(style.symbolName).font(Font::system(15, FontWeight::semibold));
  // A style without a word gets no capsule, tint or gauge, only its symbol in the off colour and a
  // caption. The height stays 24 so that it lines up with the pills.
  if (!style.word) {
    return HStack(VerticalAlignment::center, 6,
                  {symbol.foregroundStyle(c.off), caption("no reading", 11, c.text3Low)})
        .frame(FixedFrame{.height = 24});
  }
  // The colour is set once on the stack, so symbol, word and gauge bar share it. The padding comes
  // before the background, so the capsule reaches 10 past the content on either side.
  return HStack(VerticalAlignment::center, 8,
                {std::move(symbol), Text(*style.word).font(Font::system(13, FontWeight::semibold)),
                 fillGauge(style.fill, c)})
      .foregroundStyle(style.color)
      .padding(Edge::horizontal, 10)
      .frame(FixedFrame{.height = 24})
      .background(style.tint, Capsule(RoundedCornerStyle::continuous));
}

View statePills(ColorScheme scheme, const Colors& c) {
  ViewList pills;
  for (HeatLevel level : heatLevelCases) pills.push_back(statePill(style(level, scheme), c));
  pills.push_back(statePill(StateStyle::noReading(scheme), c));
  pills.push_back(statePill(StateStyle::offline(scheme), c));
  return HStack(VerticalAlignment::center, 12, std::move(pills));
}

View labelTable(const Colors& c) {
  constexpr double columns[] = {170, 120, 190};
  constexpr LabelMode modes[] = {LabelMode::text, LabelMode::icons, LabelMode::both};
  // Builds a row by calling `cell` with columns 0, 1 and 2 and giving each result that column's
  // width, 480 in all. Headers and stat labels both go through it, which keeps them aligned.
  auto row = [&](auto cell) {
    ViewList cells;
    for (int i = 0; i < 3; ++i) {
      cells.push_back(cell(i).frame(FixedFrame{.width = columns[i], .alignment = Alignment::leading()}));
    }
    return HStack(VerticalAlignment::center, 0, std::move(cells));
  };
  // In the order of `modes`, since both are indexed by column.
  const std::string headers[] = {"text", "icons", "both (default)"};
  ViewList rows{row([&](int i) { return caption(headers[i], 11, c.text3Low); })};
  for (StatKind kind : {StatKind::cpuTemp, StatKind::gpuTemp, StatKind::fans, StatKind::cpuLoad,
                        StatKind::memoryUsed, StatKind::networkDown, StatKind::diskFree, StatKind::throttle,
                        StatKind::power}) {
    rows.push_back(row([&](int i) { return View(StatLabel(kind, modes[i], 13, 15, c.text2)); }));
  }
  ViewList parts;
  for (ChipPart part : {ChipPart::cpu, ChipPart::gpu, ChipPart::neuralEngine}) {
    parts.push_back(StatLabel(part, LabelMode::both, 13, 15, c.text2));
  }
  rows.push_back(HStack(VerticalAlignment::center, 24, std::move(parts)));
  return VStack(HorizontalAlignment::leading, 10, std::move(rows));
}

View valueText(const StatText& text, double numberSize, double unitSize, FontWeight numberWeight,
               FontWeight unitWeight, const Color& color, std::optional<Color> unitColor = std::nullopt) {
  return ValueText(text, numberSize, unitSize, numberWeight, unitWeight, color, std::move(unitColor), 2);
}

// The missing figure in a colour of its own: a ValueText draws every missing figure in Theme.off.
View missingFigure(const Color& color) {
  const ValueTextContent content = ValueTextContent::from(StatFormat::temperatureText(std::nullopt, currentTemperatureUnit()));
  ValueTextLabel label{.content = content, .numberSize = 32, .numberWeight = FontWeight::semibold, .unitSize = 15,
                       .unitWeight = FontWeight::semibold, .color = color, .unitGap = 2, .missingColor = color};
  // The child texts are hidden from accessibility and replaced by the content's single spoken
  // form.
  return View(label).accessibilityElement(AccessibilityChildBehavior::ignore).accessibilityLabel(content.spoken());
}

View values(const MetricsSnapshot& s, ColorScheme scheme, const Colors& c) {
  const TemperatureUnit unit = currentTemperatureUnit();
  const ChipProfile& chip = MachineInfo::demo().chip;
  constexpr FontWeight semibold = FontWeight::semibold;

  // The snapshot's groups are optional, so a missing one travels on as nullopt to StatFormat. For
  // the fans an empty list counts as missing too, because front() needs an element.
  const std::optional<double> cpuDie = s.temperatures ? s.temperatures->cpuDieF : std::nullopt;
  // The levels belong to the chip, so the same temperature can get another colour on another chip.
  const Color cpuColor = cpuDie ? color(chip.cpuTempF.level(*cpuDie), scheme) : c.off;
  std::optional<double> firstFan;
  if (s.fans && !s.fans->empty()) firstFan = s.fans->front().rpm;
  const std::optional<double> load = s.cpu ? s.cpu->overallLoad() : std::nullopt;

  const std::optional<HeatLevel> heat = machineHeat(s, chip);
  const StateStyle* heatStyle = heat ? &style(*heat, scheme) : nullptr;
  // "none" stands both for no machine heat and for a style without a word; only in the first case
  // does the caption also fall back to the off colour.
  const std::string word = heatStyle && heatStyle->word ? *heatStyle->word : "none";

  // Figures of 32, 28 and 13 stand on one line through their last text baselines. The 214 in the
  // hot colour and the missing figure are fixed, so both looks are shown whatever the snapshot
  // holds.
  return HStack(VerticalAlignment::lastTextBaseline, 28,
                {valueText(StatFormat::temperatureText(cpuDie, unit), 32, 15, semibold, semibold, cpuColor),
                 valueText(StatFormat::temperatureText(214, unit), 32, 15, semibold, semibold,
                           color(HeatLevel::hot, scheme)),
                 valueText(StatFormat::rpmText(firstFan), 32, 13, semibold, FontWeight::medium, c.text1, c.text3),
                 valueText(StatFormat::percentText(load), 28, 15, semibold, semibold, c.text1),
                 missingFigure(c.hot),
                 caption("status: " + word, 13, heatStyle ? heatStyle->color : c.off)});
}

}  // namespace

View TokenSheet::body(BodyContext& cx) const {
  const ColorScheme scheme = cx.environment().colorScheme;
  const Colors& c = Theme::colors(scheme);
  const std::vector<Swatch> states{{"calm", c.calm, c.calmTint}, {"warm", c.warm, c.warmTint},
                                   {"hot", c.hot, c.hotTint},    {"hotRamp", c.hotRamp},
                                   {"hotText", c.hotText},       {"off", c.off, c.offTint}};
  const std::vector<Swatch> accents{{"netDown", c.netDown}, {"netUp", c.netUp},         {"coreA", c.coreA},
                                    {"coreB", c.coreB},     {"clockLine", c.clockLine}, {"ane", c.ane},
                                    {"wired", c.wired}};
  // The padding is applied before the width, so the 760 includes it and the sections get 712. The
  // background comes last and fills the margins as well.
  return VStack(HorizontalAlignment::leading, 24,
                {section("State colors", swatchRow(states, c), c),
                 section("Accents", swatchRow(accents, c), c),
                 section("Backgrounds, borders and tracks over mid-gray", midGrayPanel(c), c),
                 section("Text and icon opacities", opacityLines(c), c),
                 section("Heat ramp, 0 to 1", heatRampStrip(c), c),
                 section("Heat styles: color plus word, shape and fill", statePills(scheme, c), c),
                 section("Labels in each mode", labelTable(c), c),
                 section("Values", values(snapshot, scheme, c), c)})
      .padding(24)
      .frame(FixedFrame{.width = width, .alignment = Alignment::topLeading()})
      .background(c.chartWell);
}

}  // namespace vorbel
