#pragma once
// Pieces every single-machine widget view shares: the header with status dot, name and as-of
// badge, the stat label, the big reading, the state row and the last-hour line.
#include "MonitorUI/Cards/CardPieces.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "MonitorUI/Widgets/StatWidgetModel.h"
#include "Platform/ViewKit/View.h"

#include <optional>
#include <string>

namespace vorbel {

inline const CardMetrics widgetDotMetrics{8, 3, false, 13};
inline const CardLabelMetrics widgetLabelMetrics{13, 12, 3, 16};

// The machine's name at 15 points, semibold, on one line.
View widgetMachineName(const std::string& name, const Theme::Colors& c);
// Status dot and name; with an as-of text the name shows only when it fits, and the badge
// sits at the trailing edge; otherwise `trailing` follows a flexible space when given.
View widgetHeader(const StateLook& status, const std::string& name, const std::optional<std::string>& asOfText,
                  ColorScheme scheme, std::optional<View> trailing = std::nullopt);
// The stat's label with its symbol ("cpu", the graphics card, or none).
View widgetStatLabel(WidgetStat stat, LabelMode labels);
// The stat's icon and its reading in large type.
View widgetStatFigure(const StatWidgetModel& model, LabelMode labels, bool iconIsStateShape, ColorScheme scheme);
// A state's symbol and word at 13 points semibold: the word in secondary text while the
// machine is not live.
View widgetStateWord(const StateStyle& state, bool isLive, ColorScheme scheme);
// A state's symbol in its colour and its word at 13 points semibold, the word in secondary
// text while the machine is not live (the cores and power widgets draw the two apart).
View widgetStateSymbolAndWord(const StateStyle& state, bool isLive, ColorScheme scheme);
// The same state's word without its symbol.
View widgetStateWordAlone(const StateStyle& state, bool isLive, ColorScheme scheme);
// "Last hour" at 11 points, medium, tertiary text.
View widgetCaption(const std::string& text, const Theme::Colors& c);
// The last-hour line, 24 points high: flat while not live or without values.
View widgetLastHourLine(const StatWidgetModel& model, ColorScheme scheme);

}  // namespace vorbel
