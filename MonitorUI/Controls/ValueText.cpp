#include "MonitorUI/Controls/ValueText.h"

#include "MonitorUI/Charts/NumberRollView.h"

#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

double ValueTextLabel::spacing() const {
  if (!content.unit) return unitGap;
  const std::string& u = *content.unit;
  bool tight = u == "%" || u.rfind("\u00B0", 0) == 0;
  return tight ? 0 : unitGap;
}

ValueTextLabel ValueTextLabel::withNumber(const std::string& number, Color newColor) const {
  ValueTextLabel label = *this;
  label.content = ValueTextContent::from(StatText{number, content.unit.value_or("")});
  label.color = newColor;
  label.numberRolls = false;
  return label;
}

View ValueTextLabel::body() const {
  View number = Text(content.number)
                    .font(Font::system(numberSize, numberWeight).monospacedDigit())
                    .tracking(tracking.value_or(Theme::numberTracking(numberSize)))
                    .foregroundColor(content.isMissing ? missingColor : color)
                    .opacity(numberRolls ? 0 : 1);
  if (numberRolls) {
    // Over the number alone, so the digits take its place and size when it shrinks to fit.
    ValueTextLabel shown = *this;
    shown.numberRolls = false;
    number = number.overlay(NumberRollHost(shown, false));
  }
  ViewList row{number};
  if (content.unit)
    row.push_back(Text(*content.unit).font(Font::system(unitSize, unitWeight)).tracking(0).foregroundColor(unitColor.value_or(color)));
  return HStack(VerticalAlignment::firstTextBaseline, spacing(), std::move(row)).lineLimit(1);
}

ValueText::ValueText(const StatText& text, double numberSize, double unitSize, FontWeight numberWeight,
                     FontWeight unitWeight, Color color, std::optional<Color> unitColor, double unitGap)
    : content(ValueTextContent::from(text)),
      numberSize(numberSize),
      numberWeight(numberWeight),
      unitSize(unitSize),
      unitWeight(unitWeight),
      color(color),
      unitColor(unitColor),
      unitGap(unitGap) {}

View ValueText::body(BodyContext& cx) const {
  State<SteadyReadout> steady = cx.state(SteadyReadout{});
  const EnvironmentValues& env = cx.environment();
  const Clock& clock = *env.get<ContinuousClockKey>();
  // A figure already on screen shows the same at any time, so only one that waits reads the
  // beat: the others' bodies then stay as they are when a sample leaves them alone.
  const bool settled = steady->shown == content;
  const std::optional<Instant> beat = settled ? std::nullopt : env.get<SampleBeatKey>();
  Instant now = beat ? *beat : clock.now();
  ValueTextContent displayed = steady->shownContent(content, now);
  ValueTextLabel label{displayed, numberSize, numberWeight, unitSize, unitWeight, color, unitColor, unitGap,
                       std::nullopt, Theme::colors(env).off, env.colorScheme, false};
  // With numbersRoll and chartsLive both on, the rolling digits take the number's place over
  // its hidden text, which keeps the layout exactly as without rolling.
  label.numberRolls = env.get<NumbersRollKey>() && env.get<ChartsLiveKey>();
  View drawn = View(label)
                   .accessibilityElement(AccessibilityChildBehavior::ignore)
                   .accessibilityLabel(displayed.spoken())
                   .onChange<ValueTextContent>(
                       displayed,
                       [steady, content = content, now](const ValueTextContent&, const ValueTextContent&) {
                         steady.modify([&](SteadyReadout& r) { r.update(content, now); });
                       },
                       true);
  return steadyReadoutTask(drawn, steady, content, clock);
}

}  // namespace vorbel
