// A sheet of the theme's colours, heat ramp, state marks, labels, figures and controls in the
// dark and the light scheme side by side, kept as a test artifact for people to look at.
#include "MonitorUI/Controls/AppButton.h"
#include "MonitorUI/Controls/ProportionalColumns.h"
#include "MonitorUI/Controls/SizeSlider.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/StatLabel.h"
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace vorbel {
namespace {

// Builds small view fragments, stacks them under headings into a 640-wide panel for one scheme,
// and sets a dark and a light panel next to each other in one picture. The helpers keep no state:
// colours reach them through c, and the scheme is passed along where a style is looked up by
// scheme. panel gathers the fragments and sets the colour scheme on the whole. The test then
// renders the pair, checks its width, samples the calm colour in both schemes and writes the PNG.
// What else is drawn is left to the eye of the person looking at it.
View caption(const std::string& text, const Theme::Colors& c) {
  return Text(text).font(Font::system(9)).foregroundColor(c.text3).lineLimit(1);
}

// The content goes in unchanged under its title. Leading alignment keeps titles and rows of
// different widths on one left edge.
View section(const std::string& title, const Theme::Colors& c, View content) {
  return VStack(HorizontalAlignment::leading, 6,
                {Text(title).font(Font::system(Theme::Size::labelCompact, FontWeight::semibold)).foregroundColor(c.text2),
                 content});
}

// Cells follow the order of the list the caller writes. The names are plain captions, so nothing
// ties a name to the colour beside it except the pair itself.
View swatches(const std::vector<std::pair<std::string, Color>>& colors, const Theme::Colors& c) {
  ViewList cells;
  // The block is 44 wide in a 52-wide cell, which gives a name 8 units more than its colour. The
  // border outlines tints that are mostly transparent. Ten cells with gaps of 4 take 10 * 52 + 9 *
  // 4 = 556, within the 600 that the panel's padding leaves.
  for (const auto& [name, color] : colors)
    cells.push_back(VStack(3, {RoundedRectangle(Theme::Radius::button).fill(color).frame(FixedFrame{.width = 44, .height = 28})
                                   .overlay(RoundedRectangle(Theme::Radius::button).strokeBorder(c.cardBorder, 1)),
                               caption(name, c)})
                        .frame(FixedFrame{.width = 52}));
  return HStack(VerticalAlignment::top, 4, std::move(cells));
}

View ramp() {
  ViewList bars;
  // 61 bars, both ends included: i = 0 gives 0, 30 gives 0.5 and 60 gives 1. The divisor has to be
  // 60.0, since integer division would give 0 up to the last bar. Without gaps the row is 61 * 6 =
  // 366 wide.
  for (int i = 0; i <= 60; ++i) bars.push_back(View(heatRamp(i / 60.0)).frame(FixedFrame{.width = 6, .height = 18}));
  ViewList segments;
  // Twelve hues from 0 to 330; 360 is left out because as an angle it is 0 again. With gaps of 1
  // the row is 12 * 30 + 11 = 371 wide, close to the ramp above it.
  for (int hue = 0; hue < 360; hue += 30) segments.push_back(View(Theme::appSegment(hue)).frame(FixedFrame{.width = 30, .height = 10}));
  return VStack(HorizontalAlignment::leading, 4, {HStack(0, std::move(bars)), HStack(1, std::move(segments))});
}

// Shows StateMark in two forms: pills that leave the wording to the style, and bare marks that are
// handed their word.
View marks(ColorScheme s) {
  ViewList pills, bare;
  // Taking addresses needs functions that return references, and the styles must outlive the loop.
  // The second list holds its styles by value instead.
  for (const StateStyle* style : {&StateStyle::calm(s), &StateStyle::warm(s), &StateStyle::hot(s), &StateStyle::offline(s),
                                  &StateStyle::waiting(s)}) {
    // The empty second field is the word override, so the pill shows the style's own word, such as
    // "Calm".
    pills.push_back(StateMark{*style, std::nullopt, 12, true, Theme::Spacing::pillHeight, Theme::Spacing::pillPaddingX, std::nullopt, true});
  }
  // The first three styles bring words, for example "Memory tight". noReading and oldReading have
  // none, so both of them fall back to "No reading" here.
  for (const StateStyle& style : {StateStyle::of(MachineHeatReading{HeatLevel::warm, StatusCause::memory}, s),
                                  StateStyle::of(MachineHeatReading{HeatLevel::hot, StatusCause::thermalPressure}, s),
                                  StateStyle::power(HeatLevel::hot, s), StateStyle::noReading(s), StateStyle::oldReading(s)})
    bare.push_back(StateMark{style, style.word ? style.word : std::optional<std::string>("No reading"), 12, false, 24, 10,
                             std::nullopt, true});
  return VStack(HorizontalAlignment::leading, 8, {HStack(6, std::move(pills)), HStack(12, std::move(bare))});
}

// The track colour behind a glyph shows how much room it takes, also where the symbol itself is
// small.
View glyphs(const Theme::Colors& c) {
  ViewList row;
  // An empty optional stands for no level. The levels are wrapped as well because the loop's list
  // needs one common element type.
  for (std::optional<HeatLevel> level : {std::optional<HeatLevel>(), std::optional(HeatLevel::calm), std::optional(HeatLevel::warm),
                                         std::optional(HeatLevel::hot)})
    row.push_back(View(StateGlyph{level, "thermometer.medium", 14, c.iconNeutral}).background(c.trackCore));
  return HStack(6, std::move(row));
}

View labels(const Theme::Colors& c) {
  ViewList row;
  for (StatKind kind : {StatKind::cpuTemp, StatKind::memoryUsed, StatKind::networkDown, StatKind::fans})
    row.push_back(StatLabel(kind, LabelMode::both, Theme::Size::labelCompact, Theme::Row::iconSize, c.text2));
  // In icons mode the word is not drawn, so this group shows the symbols of the chip parts alone.
  for (ChipPart part : {ChipPart::cpu, ChipPart::gpu, ChipPart::neuralEngine})
    row.push_back(StatLabel(part, LabelMode::icons, Theme::Size::labelCompact, 16, c.text1));
  // Names with the "custom." prefix go through Image::symbol, the others through
  // Image::systemName. Font and colour are set on this inner stack, so the labels pushed before it
  // keep their own.
  row.push_back(HStack(4, {Image::symbol("custom.memory"), Image::symbol("custom.memory.fill"), Image::systemName("memorychip"),
                           Image::systemName("cpu")})
                    .font(Font::system(16, FontWeight::medium))
                    .foregroundStyle(c.text1));
  return HStack(VerticalAlignment::center, 12, std::move(row));
}

View figures(const Theme::Colors& c, ColorScheme s) {
  // One size argument drives both text sizes, the second being half of the first: 40 would give
  // 20. The lambda is called within this function only, so capturing c and s by reference holds.
  auto label = [&](StatText text, double size, Color color) {
    return ValueTextLabel{ValueTextContent::from(text), size, FontWeight::semibold, size * 0.5, FontWeight::medium, color,
                          c.text3, 3, std::nullopt, c.off, s, false};
  };
  // Aligning on the first text baseline lets figures of different sizes stand on one line. The
  // last figure shows how a missing value looks among real ones.
  return HStack(VerticalAlignment::firstTextBaseline, 18,
                {label({"48", "%"}, Theme::Size::cardLoad, c.text1), label({"72", "\u00B0C"}, Theme::Size::cardTemp, c.warm),
                 label({"1,234", "rpm"}, Theme::Size::rowValue, c.text1), label({"96", "\u00B0C"}, Theme::Size::heroNumber, c.hot),
                 label(StatText::missing(), Theme::Size::cardLoad, c.text1)});
}

View buttons(ColorScheme) {
  using S = AppButton::Size;
  using R = AppButton::Role;
  // The action is empty because nobody clicks a picture. Variants change fields on the finished
  // button, which keeps this argument list the same for all of them.
  auto make = [](std::string title, S size, R role) {
    return AppButton(std::move(title), size, role, std::nullopt, std::nullopt, false, false, false, [] {});
  };
  AppButton withSymbol = make("Run Speed Test\u2026", S::regular, R::prominent);
  withSymbol.symbol = "speedometer";
  AppButton chosen = make("Celsius", S::compact, R::plain);
  chosen.isOn = true;
  AppButton menu = make("Layout", S::compact, R::plain);
  menu.trailingSymbol = "chevron.down";
  // Copied after menu got its chevron, so flipped has the symbol too; a copy taken earlier would
  // have nothing to flip.
  AppButton flipped = menu;
  flipped.title = "Hide";
  flipped.trailingSymbolFlipped = true;
  // Regular buttons stand above compact ones. Disabling is applied to the wrapped view, once to a
  // prominent regular button and once to a plain compact one.
  return VStack(HorizontalAlignment::leading, 8,
                {HStack(8, {View(make("Open Detail", S::regular, R::plain)), View(withSymbol), View(make("Not Now", S::regular, R::quiet)),
                            View(make("Unavailable", S::regular, R::prominent)).disabled(true)}),
                 HStack(8, {View(make("Quit", S::compact, R::plain)), View(make("Update", S::compact, R::prominent)), View(chosen),
                            View(menu), View(flipped), View(make("Disabled", S::compact, R::plain)).disabled(true)})});
}

View sliders() {
  ViewList rows;
  // 40 and 200 are the ends of the range and 120 is its middle, so the slider is seen at both
  // stops and half-way. The constant binding keeps the value fixed.
  for (int percent : {40, 120, 200})
    rows.push_back(SizeSlider("Text size", "textformat.size", Binding<int>::constant(percent), {40, 200}, 10, percent == 40, true));
  return VStack(HorizontalAlignment::leading, 0, std::move(rows));
}

View panel(ColorScheme s) {
  const Theme::Colors& c = Theme::colors(s);
  // The frame follows the padding, so 300 is the card's outer width. Background and border come
  // after the frame and therefore cover the full card rather than just its text.
  View card = VStack(HorizontalAlignment::leading, 10, {
      HStack(VerticalAlignment::center, 8, {Text("Studio").font(Font::system(Theme::Size::cardName, FontWeight::semibold)).foregroundColor(c.text1),
                                            Spacer(), StateMark{StateStyle::calm(s), std::nullopt, 12, true, 20, 8, std::nullopt, true}}),
      ProportionalColumns{{Theme::CompactCard::columnWeights.begin(), Theme::CompactCard::columnWeights.end()}, Theme::CompactCard::columnGap}({
          RoundedRectangle(Theme::Radius::memoryBar).fill(c.calm).frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = 8, .maxHeight = 8}),
          RoundedRectangle(Theme::Radius::memoryBar).fill(c.warm).frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = 8, .maxHeight = 8}),
          RoundedRectangle(Theme::Radius::memoryBar).fill(c.trackMemory).frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = 8, .maxHeight = 8}),
      }),
      fittingCaption(Text("M5 Pro \u00B7 48 GB \u00B7 caption that fits").font(Font::system(Theme::Size::subline)).foregroundColor(c.text3)),
  }).padding(Theme::Spacing::cardPadding)
      .frame(FixedFrame{.width = 300})
      .background(ShapeStyle(c.cardBg), RoundedRectangle(Theme::Radius::card))
      .overlay(RoundedRectangle(Theme::Radius::card).strokeBorder(c.cardBorder, 1));

  // Some captions are shorter than the field they show: "sidebar" is settingsSidebar, "chip" is
  // settingsSampleChip and "trackMenu" is trackMenuBar. Go by the field in the pair when tracing a
  // colour.
  View content = VStack(HorizontalAlignment::leading, 14, {
      Text(s == ColorScheme::dark ? "Dark" : "Light").font(Font::system(Theme::Size::cardName, FontWeight::bold)).foregroundColor(c.text1),
      section("Heat and state", c, swatches({{"calm", c.calm}, {"warm", c.warm}, {"hot", c.hot}, {"hotRamp", c.hotRamp},
                                             {"hotText", c.hotText}, {"off", c.off}, {"calmTint", c.calmTint},
                                             {"warmTint", c.warmTint}, {"hotTint", c.hotTint}, {"offTint", c.offTint}}, c)),
      section("Text", c, HStack(10, {Text("text1").foregroundColor(c.text1), Text("text2").foregroundColor(c.text2),
                                     Text("text3").foregroundColor(c.text3), Text("text3Mid").foregroundColor(c.text3Mid),
                                     Text("text3Low").foregroundColor(c.text3Low)}).font(Font::system(Theme::Size::label))),
      section("Surfaces and lines", c, swatches({{"cardBg", c.cardBg}, {"chartWell", c.chartWell}, {"sidebar", c.settingsSidebar},
                                                 {"chip", c.settingsSampleChip}, {"divider", c.divider}, {"trackMenu", c.trackMenuBar},
                                                 {"button", c.button}, {"focus", c.focusRing}, {"ringed", c.settingsRinged}}, c)),
      section("Data series", c, swatches({{"netDown", c.netDown}, {"netUp", c.netUp}, {"coreA", c.coreA}, {"coreB", c.coreB},
                                          {"clock", c.clockLine}, {"ane", c.ane}, {"wired", c.wired}}, c)),
      section("Heat ramp and app segments", c, ramp()),
      section("State marks and glyphs", c, VStack(HorizontalAlignment::leading, 8, {marks(s), glyphs(c)})),
      section("Stat labels and symbols", c, labels(c)),
      section("Figures", c, figures(c, s)),
      section("Buttons", c, buttons(s)),
      section("Size slider", c, sliders()),
      section("Card", c, card),
  });
  // The channels are fractions, so the bytes are divided by 255.0; dividing by an integer 255
  // would give 0.
  Color base = s == ColorScheme::dark ? Color::sRGB(30 / 255.0, 30 / 255.0, 34 / 255.0) : Color::sRGB(246 / 255.0, 246 / 255.0, 248 / 255.0);
  // The order matters: padding inside the frame leaves 640 - 2 * 20 = 600 for content, the
  // background after the frame fills the full width, and the scheme set last applies to everything
  // within.
  return content.padding(20).frame(FixedFrame{.width = 640, .alignment = Alignment::topLeading()}).background(base).colorScheme(s);
}

// The path hangs on the test program's folder, not the current directory, so the picture lands in
// the same place wherever the run is started. mkpath accepts a folder that already exists.
std::string artifactPath() {
  QDir dir(QCoreApplication::applicationDirPath());
  dir.mkpath("artifacts");
  return dir.filePath("artifacts/monitorui-theme-sheet.png").toStdString();
}

TEST(ThemeSheet, RendersBothSchemesSideBySide) {
  View sheet = HStack(VerticalAlignment::top, 0, {panel(ColorScheme::dark), panel(ColorScheme::light)});
  QImage image = renderImage(sheet);
  // Stops the test here, since neither the width nor the file of a null image would mean anything.
  ASSERT_FALSE(image.isNull());
  // Two panels of 640 without a gap make 1280 units, drawn at two pixels per unit: 2560.
  EXPECT_EQ(image.width(), 2 * 2 * 640);
  // The first swatch of each panel is the scheme's calm colour, as painted in sRGB.
  for (ColorScheme s : {ColorScheme::dark, ColorScheme::light}) {
    RenderOptions options;
    // The colour is rendered alone, so the sample doesn't depend on the sheet's layout. At two
    // pixels per unit the picture is 8 by 8, and pixel (4, 4) lies well inside it.
    QImage swatch = renderImage(View(Theme::colors(s).calm).frame(FixedFrame{.width = 4, .height = 4}), options);
    // The dark calm colour is given in Display P3, so it is converted before it is compared with
    // sRGB pixels. The tolerance of 0.01 is about two and a half steps of 255.
    Color expected = Theme::colors(s).calm.toSRGB();
    EXPECT_NEAR(swatch.pixelColor(4, 4).redF(), expected.red, 0.01);
    EXPECT_NEAR(swatch.pixelColor(4, 4).greenF(), expected.green, 0.01);
  }
  // An empty result from writePng means success; a value reports what went wrong.
  ASSERT_FALSE(writePng(image, artifactPath()).has_value());
}

}  // namespace
}  // namespace vorbel
