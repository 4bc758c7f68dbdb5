#pragma once
// Pictures for the tray: a view drawn at the tray's icon size and the screen's pixel ratio,
// and the app's mark (three heat bars), shown when there is no strip to show so the item is
// never an empty, unclickable spot.
#include <QImage>

#include "Platform/ViewKit/View.h"

namespace vorbel {

// The environment the strip is drawn in: dark, as on a dark bar.
EnvironmentValues trayEnvironment();

// The view's ideal width in that environment, raised to the next whole point.
double fittingWidth(const View& view);

// The view drawn at `size`, at `pixelRatio` pixels per point.
QImage trayPicture(const View& view, Size size, double pixelRatio);

QImage appMarkPicture(Size size, double pixelRatio);

}  // namespace vorbel
