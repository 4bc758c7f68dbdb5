/*
 * Draws one finished test as a card of fixed width and encodes that drawing as PNG. The card's
 * wording and numbers come from SpeedTestFigures and its colours from the look, so switching looks
 * leaves the figures alone. image renders the view in a colour scheme that matches the look,
 * because the verdict mark picks its style from the environment; pngData then encodes what image
 * returns.
 */
#include "SpeedTestUI/SpeedTestCard.h"

#include <QBuffer>

#include "MonitorUI/Theme/StateStyle.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/DateText.h"
#include "Platform/ViewKit/Grid.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "SpeedTestEngine/SpeedTestFigures.h"
#include "SpeedTestUI/SpeedTestWords.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {
namespace {

// Resolved once per body and handed to the helpers, so the parts of a card can't mix two looks.
struct CardColors {
  Color background, border, rule, primary, secondary;
};

// The light look is black at several opacities on near-white. The dark look asks for the theme's
// dark palette by name, so neither depends on the environment's scheme.
CardColors cardColors(SpeedTestCardLook look) {
  if (look == SpeedTestCardLook::light) {
    const auto at = [](double opacity) { return Color::sRGB(0, 0, 0, opacity); };
    return {Color::sRGB(0.98, 0.98, 0.98), at(0.10), at(0.10), at(0.88), at(0.62)};
  }
  const Theme::Colors& c = Theme::colors(ColorScheme::dark);
  return {c.chartWell, c.cardBorder, c.divider, c.text1, c.text2};
}

ColorScheme schemeOf(SpeedTestCardLook look) {
  return look == SpeedTestCardLook::light ? ColorScheme::light : ColorScheme::dark;
}

// The symbol is hidden from accessibility because the title beside it already says the same. Font
// and colour are set on the stack so that both share them.
View symbolLabel(const std::string& title, const std::string& symbol, Font font, Color color, double spacing) {
  return HStack(VerticalAlignment::center, spacing,
                {Image::symbol(symbol).accessibilityHidden(), Text(title)})
      .font(font)
      .foregroundStyle(color);
}

// One figure cell: its label row, then the joined figure.
View figureCell(const std::string& title, const std::string& symbol, const StatText& figure, const CardColors& colors) {
  // Assistive technology gets the cell as one element: the children are ignored and the label
  // joins the title with the figure's spoken form. Text added to the cell must also go into that
  // label, or it will be seen but not heard.
  return VStack(HorizontalAlignment::leading, 3,
                {symbolLabel(title, symbol, Font::system(13, FontWeight::medium), colors.secondary, 5),
                 Text(appendingUnit(figure))
                     .font(Font::system(20, FontWeight::semibold).monospacedDigit())
                     .foregroundColor(colors.primary)})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(title + ", " + SpeedTestWords::spokenFigure(figure));
}

View rule(const CardColors& colors) {
  return Rectangle().fill(colors.rule).frame(FlexibleFrame{.maxWidth = kInfinity}).frame(FixedFrame{.height = 1});
}

}  // namespace

// The dark look reuses the shared state colours, while the light look has its own set for the
// near-white background. The return after the switch covers a status that matches none of its
// cases.
Color verdictColor(SpeedTestCardLook look, SpeedTestVerdict::Status status) {
  if (look == SpeedTestCardLook::dark) return SpeedTestVerdictStyle::style(status, ColorScheme::dark).color;
  switch (status) {
    case SpeedTestVerdict::Status::clean: return Color::sRGB(0.11, 0.45, 0.22);
    case SpeedTestVerdict::Status::flagged: return Color::sRGB(0.55, 0.34, 0);
    case SpeedTestVerdict::Status::failed: return Color::sRGB(0.70, 0.15, 0.12);
  }
  return Color::sRGB(0, 0, 0);
}

View SpeedTestVerdictMark::body(BodyContext& cx) const {
  const StateStyle& style = SpeedTestVerdictStyle::style(status, cx.environment().colorScheme);
  const std::string word(SpeedTestVerdictStyle::word(status));
  // An explicit colour wins over the status's state colour and tints symbol and word alike. The
  // symbol still comes from the environment's scheme.
  return HStack(VerticalAlignment::center, 6, {Image::symbol(style.symbolName).accessibilityHidden(), Text(word)})
      .font(Font::system(size, FontWeight::semibold))
      .foregroundStyle(color.value_or(style.color))
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel("Verdict: " + word);
}

View SpeedTestCardView::body(BodyContext&) const {
  const SpeedTestFigures figures(result, unit);
  const CardColors colors = cardColors(look);
  // Carries the count since the epoch over to the system clock's type, which the date formatter
  // takes.
  const auto start = std::chrono::system_clock::time_point(result.startTime.time_since_epoch());

  View header = VStack(
      HorizontalAlignment::leading, 4,
      {HStack(VerticalAlignment::firstTextBaseline, std::nullopt,
              {symbolLabel("Speed test", StatName::tokensPerSecond.symbol(), Font::system(14, FontWeight::semibold),
                           colors.secondary, 6),
               Spacer(12),
               Text(formatDateWithSkeleton(start, "yMMMd", localeId, timeZoneId))
                   .font(Font::system(14, FontWeight::medium))
                   .foregroundColor(colors.secondary)}),
       Text(figures.machineLine).font(Font::system(17, FontWeight::semibold)).foregroundColor(colors.primary),
       Text(figures.modelLine)
           .font(Font::system(14, FontWeight::medium, FontDesign::monospaced))
           .foregroundColor(colors.primary)
           .lineLimit(1)
           .truncationMode(TruncationMode::middle)});

  // Number and unit are separate texts, so the unit can be smaller and greyer while sharing the
  // number's baseline.
  ViewList decodeRow{Text(figures.decode.number)
                         .font(Font::system(64, FontWeight::bold).monospacedDigit())
                         .foregroundColor(colors.primary)};
  // A missing figure shows its placeholder alone, with no unit after it.
  if (!figures.decode.isMissing()) {
    decodeRow.push_back(
        Text(figures.decode.unit).font(Font::system(22, FontWeight::semibold)).foregroundColor(colors.secondary));
  }
  // Read as one phrase: the words "Decode speed", the spoken figure, then the note.
  View decode = VStack(HorizontalAlignment::leading, 2,
                       {HStack(VerticalAlignment::firstTextBaseline, 6, std::move(decodeRow)),
                        Text(figures.decodeNote).font(Font::system(13, FontWeight::medium)).foregroundColor(colors.secondary)})
                    .accessibilityElement(AccessibilityChildBehavior::ignore)
                    .accessibilityLabel("Decode speed, " + SpeedTestWords::spokenFigure(figures.decode) + ", " +
                                        figures.decodeNote);

  // Both rows hold two cells, so the grid can align the figures in two columns, 24 points apart
  // across and 14 down.
  View grid = Grid(Alignment::leading(), 24, 14,
                   {GridRow{{figureCell("Prompt", StatName::tokensPerSecond.symbol(), figures.prompt, colors),
                             figureCell("First token", "timer", figures.firstToken, colors)}},
                    GridRow{{figureCell("Per joule", "bolt.fill", figures.perJoule, colors),
                             figureCell("Peak GPU temp", StatName::gpuTemp.symbol(), figures.peakGPU, colors)}}});

  // The look's colour is passed in because the mark would otherwise fall back to the state colour,
  // which in the light look differs from verdictColor.
  ViewList verdict{View(SpeedTestVerdictMark{result.verdict.status, verdictColor(look, result.verdict.status), 17})};
  if (figures.reasonLine) {
    verdict.push_back(
        Text(*figures.reasonLine).font(Font::system(13, FontWeight::medium)).foregroundColor(colors.secondary).lineLimit(1));
  }
  // The raised layout priority favours the verdict column when width is short, since its reason is
  // held to one line and would be cut first.
  View footer = HStack(VerticalAlignment::firstTextBaseline, std::nullopt,
                       {VStack(HorizontalAlignment::leading, 4, std::move(verdict)).layoutPriority(1), Spacer(12),
                        Text("Vorbel").font(Font::system(13, FontWeight::semibold)).foregroundColor(colors.secondary)});

  // The padding comes before the fixed width and so lies inside it: 440 less 24 on each side
  // leaves 392 points for the content. Background and border follow the frame, so they enclose the
  // padding as well.
  return VStack(HorizontalAlignment::leading, 18, {header, decode, rule(colors), grid, rule(colors), footer})
      .padding(24)
      .frame(FixedFrame{.width = width, .alignment = Alignment::leading()})
      .background(ShapeStyle(colors.background), RoundedRectangle(18))
      .overlay(RoundedRectangle(18).strokeBorder(colors.border, 1))
      .accessibilityElement(AccessibilityChildBehavior::combine);
}

namespace SpeedTestCardRenderer {

// Only result, look and unit are given, so the picture's date is written with the view's defaults,
// en_US and UTC.
QImage image(const SpeedTestResult& result, SpeedTestCardLook look, TemperatureUnit unit) {
  RenderOptions options;
  options.scale = scale;
  options.environment.colorScheme = schemeOf(look);
  return renderImage(View(SpeedTestCardView{result, look, unit}), options);
}

// Empty when the card renders to a null image, the buffer can't be opened or the PNG encoding
// fails, so a caller never gets partial bytes.
std::optional<std::string> pngData(const SpeedTestResult& result, SpeedTestCardLook look, TemperatureUnit unit) {
  const QImage picture = image(result, look, unit);
  if (picture.isNull()) return std::nullopt;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) return std::nullopt;
  // The length is passed explicitly because PNG data contains zero bytes, which would end a C
  // string early.
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace SpeedTestCardRenderer

}  // namespace vorbel
