#pragma once
// Where widget windows go on the desktop: new ones in columns down from the top right corner,
// and stored places kept on the screens there are now.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace vorbel {

// The gap between widgets, and between them and the edges of the screen.
inline constexpr int widgetMargin = 24;
// How far apart widgets are cascaded where no column has room, across and down: enough of each
// stays in sight to be recognised and grabbed.
inline constexpr int cascadeStep = 2 * widgetMargin;

// The top left corner for a new widget of `size` in `area`: below the widgets of the rightmost
// column that still has room for it, starting a new column to the left of the others when it
// would not fit below them. On a screen too full for it, cascaded from the top of the first
// column: a step down or to the left of every widget already there, never on the same spot.
QPoint nextFreePosition(const QRect& area, QSize size, const std::vector<QRect>& taken);

// A stored top left corner where at least half the width and half the height of a widget of
// `size` show on one of the screens' `areas`, as it is; else moved just inside the area it
// overlaps most, or the nearest. With no areas, as it is.
QPoint fittedToScreens(QPoint stored, QSize size, const std::vector<QRect>& areas);

}  // namespace vorbel
