/*
 * Chooses the lines of the tile from the state of the sleep-holds variant, then sets them under a
 * header in a chart well. Sizes come from the chart size in the environment and colours from the
 * theme, so the tile keeps no state beyond the reading itself.
 */
#include "MonitorUI/DetailWindow/SleepHoldsTile.h"

#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/HistoryTiles/HistoryTileParts.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Text.h"

#include <limits>

namespace vorbel {

View SleepHoldsTile::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  const Theme::Colors& c = Theme::colors(env);
  const Font font = Font::system(size.text(13), FontWeight::medium);
  const auto note = [&](std::string_view text, Color color) {
    return View(Text(std::string(text)).font(font).foregroundStyle(color)).fixedSize(false, true);
  };
  ViewList lines;
  // The pointer is null for any alternative but a finished reading. The not-yet-read case is
  // tested first, so a null pointer in the next branch means the read failed.
  const SleepHolds* read = std::get_if<SleepHolds>(&holds);
  if (std::holds_alternative<SleepHoldsNotReadYet>(holds)) {
    lines.push_back(note("Checking\u2026", c.text3));
  } else if (!read) {
    lines.push_back(note(SleepHolds::unreadableNote, c.text3));
  } else if (read->rows.empty()) {
    lines.push_back(note(SleepHolds::noneNote, c.text2));
    // Hidden holders get a different wording here than below the rows: this one follows the note
    // that there are none, the other follows a list.
    if (read->othersHidden) lines.push_back(note(SleepHolds::hiddenSentence, c.text3));
  } else {
    // Name and words are combined into one accessibility element, so a row is read out as a unit,
    // and the row's own id identifies it when the list changes.
    for (const SleepHolds::Row& row : read->rows)
      lines.push_back(HStack(VerticalAlignment::center, 6,
                             {Text(row.name).font(font).foregroundStyle(c.text1),
                              Text(row.words()).font(font).foregroundStyle(c.text2)})
                          .accessibilityElement(AccessibilityChildBehavior::combine)
                          .id(row.id()));
    if (read->othersHidden) lines.push_back(note(SleepHolds::hiddenNote, c.text3));
  }
  View content = VStack(HorizontalAlignment::leading, size.tileGap(),
                        {View(ChartHeader{"Keeping the computer awake", "cup.and.heat.waves", std::nullopt, LabelMode::both}),
                         VStack(HorizontalAlignment::leading, 6, std::move(lines))})
                     .frame(FlexibleFrame{.maxWidth = std::numeric_limits<double>::infinity(),
                                          .alignment = Alignment::leading()});
  return inChartWell(content, size.wellPadding(), env.colorScheme);
}

}  // namespace vorbel
