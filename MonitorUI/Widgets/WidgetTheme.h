#pragma once
// The fixed measures of the desktop widgets' own views, in points.
#include <string>

namespace vorbel::Theme {

namespace StatWidget {
inline constexpr double stateSize = 13, captionSize = 11, lineHeight = 24, lineStroke = 1.5;
inline constexpr const char* lineCaption = "Last hour";
}  // namespace StatWidget

namespace CoresWidget {
inline constexpr double barHeight = 72, headerToBars = 8, barsToLabel = 6, groupGap = 14;
// The thinnest bars and gaps drawn before neighbouring cores share a bar, on a machine with
// more cores than the widget has room for.
inline constexpr double narrowestBar = 3, narrowestGap = 1;
inline constexpr const char* hourCaption = "Last hour";
// The core-loads stat's full name ("Load per core").
const std::string& title();
}  // namespace CoresWidget

namespace HeatWidget {
inline constexpr double numberSize = 28, unitSize = 14, fanLineSize = 13, fanLineUnitSize = 11, columnGap = 20,
                        cellGap = 0.8, captionHeight = 14;
}

namespace MemoryWidget {
inline constexpr double gaugeWidth = 128, percentSize = 20, percentUnitSize = 12, percentBottom = 4,
                        gaugeColumn = 138, columnGap = 20, barHeight = 12, barRadius = 4, barToRows = 6, rowGap = 2,
                        swapGap = 2, chip = 10, chipRadius = 2.5, rowText = 11;
}

namespace PowerWidget {
inline constexpr double numberToBar = 4, captionHeight = 14;
}

}  // namespace vorbel::Theme
