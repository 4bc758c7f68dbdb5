/*
 * Turns one finished speed test result into a column of text blocks, each with a sentence for the
 * screen reader. The body formats the result's numbers once as figures, then appends the verdict,
 * the decode headline, the grid and, if the figures have a sustained part, that part's rows. Table
 * rows go through speedTestTableRow and speedTestValue, which other views can call too. Nothing is
 * kept between calls, and the blocks appear in the order they are pushed.
 */
#include "SpeedTestUI/SpeedTestResultPanel.h"

#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Text.h"
#include "SpeedTestEngine/SpeedTestFigures.h"
#include "SpeedTestUI/SpeedTestCard.h"
#include "SpeedTestUI/SpeedTestWords.h"

namespace vorbel {
namespace {

// With the 16 points between cells, a row takes 120 + 16 + 200 = 336 points, which fits the 360
// that callers give.
constexpr double kLabelWidth = 120;
constexpr double kValueWidth = 200;

std::string_view verdictSentence(SpeedTestVerdict::Status status) {
  switch (status) {
    case SpeedTestVerdict::Status::clean: return "No check found anything that could have changed the numbers.";
    case SpeedTestVerdict::Status::flagged: return "The numbers stand, but something on the computer may have changed them.";
    case SpeedTestVerdict::Status::failed: return "Too few runs counted to give a result.";
  }
  // Reached just by a value outside the enumeration; with no default case, the compiler can warn
  // when a new status lacks its sentence.
  return {};
}

// Spells out the unit for speech, so "40 s" becomes "40 seconds". The search resumes 8 characters
// on, the length of " seconds", because the new text itself starts with " s" and would otherwise
// match forever. A word starting with s after a space would match too, so pass figures, not prose.
std::string spokenSeconds(std::string text) {
  for (std::size_t at = text.find(" s"); at != std::string::npos; at = text.find(" s", at + 8)) text.replace(at, 2, " seconds");
  return text;
}

}  // namespace

// The cells are hidden from the screen reader, so spoken has to carry the label and all the
// values. One valueWidth for all the cells keeps the columns of stacked rows in line.
View speedTestTableRow(const std::string& label, double labelWidth, ViewList values, double valueWidth,
                       const std::string& spoken, const EnvironmentValues& environment) {
  ViewList cells{Text(label).font(Font::system(14)).foregroundColor(Theme::colors(environment).text2)
                     .frame(FixedFrame{.width = labelWidth, .alignment = Alignment::leading()})};
  for (View& value : values) cells.push_back(value.frame(FixedFrame{.width = valueWidth, .alignment = Alignment::leading()}));
  return HStack(VerticalAlignment::firstTextBaseline, 16, std::move(cells))
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(spoken);
}

// The flag changes the colour alone; the caller supplies the placeholder text. Equal-width digits
// keep numbers aligned from row to row.
View speedTestValue(const std::string& text, bool missing, const EnvironmentValues& environment) {
  const Theme::Colors& c = Theme::colors(environment);
  return Text(text).font(Font::system(16, FontWeight::semibold).monospacedDigit()).foregroundColor(missing ? c.off : c.text1);
}

View SpeedTestResultPanel::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  const SpeedTestFigures figures(result, currentTemperatureUnit());
  const SpeedTestVerdict& verdict = result.verdict;

  // Grows alongside verdictParts, because the block's children are ignored by the screen reader.
  // Anything added to one must be added to the other before the block is built.
  std::string spoken = "Verdict: " + std::string(SpeedTestVerdictStyle::word(verdict.status)) + ". " +
                       std::string(verdictSentence(verdict.status));
  ViewList verdictParts{View(SpeedTestVerdictMark{verdict.status, std::nullopt, 20}),
                        Text(std::string(verdictSentence(verdict.status))).font(Font::system(14)).foregroundColor(c.text1)};
  for (const SpeedTestVerdict::Reason& reason : verdict.reasons) {
    verdictParts.push_back(HStack(VerticalAlignment::firstTextBaseline, 6,
                                  {Image::symbol("circle.fill").font(Font::system(5)).accessibilityHidden(), Text(reason.words)})
                               .font(Font::system(13))
                               .foregroundStyle(c.text2));
    // Joined with a space and no punctuation, so each reason should be a complete sentence.
    spoken += " " + reason.words;
  }
  ViewList blocks{VStack(HorizontalAlignment::leading, 6, std::move(verdictParts))
                      .accessibilityElement(AccessibilityChildBehavior::ignore)
                      .accessibilityLabel(spoken)};

  ViewList headline{Text(figures.decode.number).font(Font::system(48, FontWeight::bold).monospacedDigit()).foregroundColor(c.text1)};
  // A missing figure shows its placeholder alone, without a unit after it.
  if (!figures.decode.isMissing()) {
    headline.push_back(Text(figures.decode.unit).font(Font::system(15, FontWeight::semibold)).foregroundColor(c.text2));
  }
  blocks.push_back(VStack(HorizontalAlignment::leading, 2,
                          {HStack(VerticalAlignment::firstTextBaseline, 4, std::move(headline)),
                           Text(figures.decodeNote).font(Font::system(13)).foregroundColor(c.text2)})
                       .accessibilityElement(AccessibilityChildBehavior::ignore)
                       .accessibilityLabel("Decode speed, " + SpeedTestWords::spokenFigure(figures.decode) + ", " +
                                           figures.decodeNote));

  // The screen gets the short unit and the screen reader the spoken form, both from the same
  // figure.
  const auto row = [&](const std::string& label, const StatText& figure) {
    return speedTestTableRow(label, kLabelWidth, {speedTestValue(appendingUnit(figure), figure.isMissing(), env)},
                             kValueWidth, label + ", " + SpeedTestWords::spokenFigure(figure), env);
  };
  blocks.push_back(VStack(HorizontalAlignment::leading, 8,
                          {row("Prompt", figures.prompt), row("First token", figures.firstToken), row("Load", figures.load),
                           row("Per joule", figures.perJoule), row("Peak GPU temp", figures.peakGPU)}));

  if (const auto& sustained = figures.sustained) {
    // The rise is ready-made text rather than a StatText, so it can't go through row and is spoken
    // through spokenSeconds instead.
    View rise = speedTestTableRow("Thermal rise", kLabelWidth, {speedTestValue(sustained->thermalRise, false, env)},
                                  kValueWidth, "Thermal rise, " + spokenSeconds(sustained->thermalRise), env);
    blocks.push_back(VStack(
        HorizontalAlignment::leading, 8,
        {Text(sustained->title)
             .font(Font::system(16, FontWeight::semibold))
             .foregroundColor(c.text1)
             .accessibilityAddTraits(AccessibilityTrait::isHeader),
         VStack(HorizontalAlignment::leading, 8,
              {row("First minute", sustained->firstMinute), row("Last minute", sustained->lastMinute),
               row("Change", sustained->change), row("Peak CPU temp", sustained->peakCPU),
               row("Peak GPU temp", sustained->peakGPU), rise})}));
  }
  return VStack(HorizontalAlignment::leading, 18, std::move(blocks));
}

}  // namespace vorbel
