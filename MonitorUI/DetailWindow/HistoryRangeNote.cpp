/*
 * Words the note for a chart that does not follow the range picker, and stacks it under the tile's
 * content only when text() gives a sentence for the environment's range.
 */
#include "MonitorUI/DetailWindow/HistoryRangeNote.h"

#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

std::optional<std::string> HistoryRangeNote::text(HistoryRange range) const {
  switch (kind) {
    case Kind::liveOnly:
      if (range == HistoryRange::fiveMinutes) return std::nullopt;
      return "Live data only: this chart shows the last " + span + " at every range.";
    case Kind::fixed:
      // An absent `matches` equals no range, so such a chart carries its note at each of them.
      // With `matches` set to day, the note is missing at "24 h" and shown at the other five.
      if (matches == range) return std::nullopt;
      return "This chart always shows " + span + ". The range picker does not change it.";
  }
  return std::nullopt;
}

View HistoryRangeNoteModifier::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  const std::optional<std::string> sentence = note.text(env.get<HistoryRangeKey>());
  ViewList rows{content};
  if (sentence)
    rows.push_back(Text(*sentence)
                       .font(Font::system(size.text(12), FontWeight::regular))
                       .foregroundStyle(Theme::colors(env).text3Mid));
  return VStack(HorizontalAlignment::leading, size.tileGap(), std::move(rows));
}

}  // namespace vorbel
