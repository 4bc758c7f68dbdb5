/*
 * Makes three versions of one label row, from full to sparse, and offers them in that order to a
 * view that picks by horizontal fit. Thinning empties labels instead of removing them, so the
 * count stays the same and the remaining texts keep their places.
 */
#include "MonitorUI/Charts/ChartTimeLabels.h"

#include "MonitorUI/Charts/SpreadLayout.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

namespace {

View spreadRow(const std::vector<std::string>& labels) {
  ViewList texts;
  for (const std::string& label : labels) texts.push_back(Text(label));
  return CustomLayout(SpreadLayout{}, std::move(texts));
}

// Every odd position emptied, the last label always kept.
std::vector<std::string> everyOther(std::vector<std::string> labels) {
  // Stopping at i + 1 spares the last label: five labels lose the second and fourth, four lose
  // only the second. Written as a sum, the test also holds for an empty list, where size() - 1
  // would wrap around.
  for (std::size_t i = 1; i + 1 < labels.size(); i += 2) labels[i].clear();
  return labels;
}

std::vector<std::string> endsOnly(std::vector<std::string> labels) {
  for (std::size_t i = 1; i + 1 < labels.size(); ++i) labels[i].clear();
  return labels;
}

}  // namespace

View ChartTimeLabels::body(BodyContext& cx) const {
  const DetailChartSize size = cx.environment().get<DetailChartSizeKey>();
  return ViewThatFits(FitAxes::horizontal, {spreadRow(labels), spreadRow(everyOther(labels)), spreadRow(endsOnly(labels))})
      .font(Font::system(size.text(Theme::Chart::timeLabel), FontWeight::medium))
      .foregroundStyle(Theme::colors(cx.environment()).text3Low)
      .lineLimit(1)
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(labels.empty() ? std::string() : "From " + labels.front() + " to now");
}

}  // namespace vorbel
