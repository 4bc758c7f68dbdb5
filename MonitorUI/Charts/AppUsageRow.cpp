/*
 * Lays out one app's line: icon and names, a usage bar, an optional state glyph and the value.
 * When the row moves, the app part goes through LiveSwap under a key made of what that part shows,
 * while the bar animates by itself. The hash at the end serves that key and must cover the same
 * fields.
 */
#include "MonitorUI/Charts/AppUsageRow.h"

#include "MonitorUI/Charts/LiveBar.h"
#include "MonitorUI/Charts/LiveSwap.h"
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

namespace {

View appPart(const AppUsageRow& row, const Theme::Colors& colors) {
  ViewList lines{Text(row.name)
                     .font(Font::system(14, FontWeight::medium))
                     .foregroundColor(colors.text1)
                     .lineLimit(1)
                     .truncationMode(TruncationMode::tail)};
  if (row.detail) {
    lines.push_back(
        Text(*row.detail).font(Font::system(11)).foregroundColor(colors.text3).lineLimit(1).truncationMode(TruncationMode::tail));
  }
  return HStack(VerticalAlignment::center, AppUsageRow::gap,
                {View(AppIconTile{row.icon, row.placeholderSymbol, row.placeholderWeight}),
                 VStack(HorizontalAlignment::leading, 0, std::move(lines))
                     .frame(FixedFrame{.width = row.nameWidth, .alignment = Alignment::leading()})});
}

View bar(const AppUsageRow& row, const Theme::Colors& colors) {
  // A capsule bar gets its round ends from the clip shape around it; other shapes rely on the
  // radius given to LiveBar.
  const bool capsule = row.barShape.kind == AppUsageRow::BarShape::Kind::capsule;
  View level = View(LiveBar{.fill = row.fill, .color = row.barColor, .track = colors.trackApp,
                            .radius = capsule ? 4 : row.barShape.radius, .moves = row.moves,
                            .pace = LiveLevelPace::snappy})
                   .frame(FixedFrame{.height = AppUsageRow::barHeight});
  return capsule ? level.clipShape(Capsule(RoundedCornerStyle::continuous)) : level;
}

}  // namespace

// Lists each field of the row that appPart reads. One added there but not here would leave an old
// app part on screen after a change. The icon counts by address, so a new image object makes a new
// key.
AppUsageRow::AppKey AppUsageRow::key() const {
  return {name, detail, icon.get(), placeholderSymbol, placeholderWeight, nameWidth};
}

View AppUsageRow::body(BodyContext& cx) const {
  const Theme::Colors& colors = Theme::colors(cx.environment());
  View app = appPart(*this, colors);
  if (moves) {
    // The app part is redrawn only when another app takes the row.
    app = app.hidden().overlay(LiveSwap(key(), [app] { return app; }));
  }
  ViewList row{app, bar(*this, colors)};
  if (stateSlot) row.push_back(View(StateGlyph{.level = stateSlot->level, .size = 12, .baseColor = colors.text2}));
  row.push_back(View(value).minimumScaleFactor(smallestValueScale).frame(
      FixedFrame{.width = valueWidth, .alignment = Alignment::trailing()}));
  return HStack(VerticalAlignment::center, gap, std::move(row))
      .frame(FixedFrame{.height = height})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(spokenLabel);
}

}  // namespace vorbel

std::size_t std::hash<vorbel::AppUsageRow::AppKey>::operator()(const vorbel::AppUsageRow::AppKey& key) const noexcept {
  std::size_t seed = 0;
  // Each step mixes in the seed so far, so the same values in another order give another result.
  const auto combine = [&seed](std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  combine(std::hash<std::string>{}(key.name));
  // The flag keeps an absent detail apart from an empty one.
  combine(key.detail ? 1 : 0);
  if (key.detail) combine(std::hash<std::string>{}(*key.detail));
  combine(key.icon ? 1 : 0);
  if (key.icon) combine(std::hash<const void*>{}(key.icon));
  combine(std::hash<std::string>{}(key.placeholderSymbol));
  combine(std::hash<int>{}(static_cast<int>(key.placeholderWeight)));
  // The two zeros compare equal but may differ in bits, and equal keys must have equal hashes.
  combine(std::hash<double>{}(key.nameWidth == 0 ? 0.0 : key.nameWidth));  // +0 and -0 alike
  return seed;
}
