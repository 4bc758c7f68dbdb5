#include "SpeedTestUI/SpeedTestResultPanel.h"

#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Grid.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Text.h"
#include "SpeedTestEngine/SpeedTestFigures.h"
#include "SpeedTestUI/SpeedTestCard.h"
#include "SpeedTestUI/SpeedTestWords.h"

namespace vorbel {
namespace {

std::string_view verdictSentence(SpeedTestVerdict::Status status) {
  switch (status) {
    case SpeedTestVerdict::Status::clean: return "No check found anything that could have changed the numbers.";
    case SpeedTestVerdict::Status::flagged: return "The numbers stand, but something on the Mac may have changed them.";
    case SpeedTestVerdict::Status::failed: return "Too few runs counted to give a result.";
  }
  return {};
}

std::string spokenSeconds(std::string text) {
  for (std::size_t at = text.find(" s"); at != std::string::npos; at = text.find(" s", at + 8)) text.replace(at, 2, " seconds");
  return text;
}

}  // namespace

GridRow speedTestFigureRow(const std::string& label, const StatText& figure, const EnvironmentValues& environment) {
  const Theme::Colors& c = Theme::colors(environment);
  return GridRow{{Text(label).font(Font::system(14)).foregroundColor(c.text2),
                  Text(appendingUnit(figure))
                      .font(Font::system(16, FontWeight::semibold).monospacedDigit())
                      .foregroundColor(figure.isMissing() ? c.off : c.text1)}};
}

View SpeedTestResultPanel::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  const SpeedTestFigures figures(result, currentTemperatureUnit());
  const SpeedTestVerdict& verdict = result.verdict;

  std::string spoken = "Verdict: " + std::string(SpeedTestVerdictStyle::word(verdict.status)) + ". " +
                       std::string(verdictSentence(verdict.status));
  ViewList verdictParts{View(SpeedTestVerdictMark{verdict.status, std::nullopt, 20}),
                        Text(std::string(verdictSentence(verdict.status))).font(Font::system(14)).foregroundColor(c.text1)};
  for (const SpeedTestVerdict::Reason& reason : verdict.reasons) {
    verdictParts.push_back(HStack(VerticalAlignment::firstTextBaseline, 6,
                                  {Image::symbol("circle.fill").font(Font::system(5)).accessibilityHidden(), Text(reason.words)})
                               .font(Font::system(13))
                               .foregroundStyle(c.text2));
    spoken += " " + reason.words;
  }
  ViewList blocks{VStack(HorizontalAlignment::leading, 6, std::move(verdictParts))
                      .accessibilityElement(AccessibilityChildBehavior::ignore)
                      .accessibilityLabel(spoken)};

  ViewList headline{Text(figures.decode.number).font(Font::system(48, FontWeight::bold).monospacedDigit()).foregroundColor(c.text1)};
  if (!figures.decode.isMissing()) {
    headline.push_back(Text(figures.decode.unit).font(Font::system(15, FontWeight::semibold)).foregroundColor(c.text2));
  }
  blocks.push_back(VStack(HorizontalAlignment::leading, 2,
                          {HStack(VerticalAlignment::firstTextBaseline, 4, std::move(headline)),
                           Text(figures.decodeNote).font(Font::system(13)).foregroundColor(c.text2)})
                       .accessibilityElement(AccessibilityChildBehavior::ignore)
                       .accessibilityLabel("Decode speed, " + SpeedTestWords::spokenFigure(figures.decode) + ", " +
                                           figures.decodeNote));

  const auto row = [&](const std::string& label, const StatText& figure) {
    return View(makeGridRow(speedTestFigureRow(label, figure, env)))
        .accessibilityElement(AccessibilityChildBehavior::ignore)
        .accessibilityLabel(label + ", " + SpeedTestWords::spokenFigure(figure));
  };
  blocks.push_back(Grid(Alignment::leading(), 16, 8,
                        {row("Prompt", figures.prompt), row("First token", figures.firstToken), row("Load", figures.load),
                         row("Per joule", figures.perJoule), row("Peak GPU temp", figures.peakGPU)}));

  if (const auto& sustained = figures.sustained) {
    View rise = makeGridRow(GridRow{{Text("Thermal rise").font(Font::system(14)).foregroundColor(c.text2),
                                     Text(sustained->thermalRise)
                                         .font(Font::system(16, FontWeight::semibold).monospacedDigit())
                                         .foregroundColor(c.text1)}})
                    .accessibilityElement(AccessibilityChildBehavior::ignore)
                    .accessibilityLabel("Thermal rise, " + spokenSeconds(sustained->thermalRise));
    blocks.push_back(VStack(
        HorizontalAlignment::leading, 8,
        {Text(sustained->title)
             .font(Font::system(16, FontWeight::semibold))
             .foregroundColor(c.text1)
             .accessibilityAddTraits(AccessibilityTrait::isHeader),
         Grid(Alignment::leading(), 16, 8,
              {row("First minute", sustained->firstMinute), row("Last minute", sustained->lastMinute),
               row("Change", sustained->change), row("Peak CPU temp", sustained->peakCPU),
               row("Peak GPU temp", sustained->peakGPU), rise})}));
  }
  return VStack(HorizontalAlignment::leading, 18, std::move(blocks));
}

}  // namespace vorbel
