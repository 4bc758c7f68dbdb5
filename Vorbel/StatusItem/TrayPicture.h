#pragma once
// Pictures for the tray: a view drawn at the tray's icon size and the screen's pixel ratio,
// and the app's mark (three heat bars), shown when there is no strip to show so the item is
// never an empty, unclickable spot.
#include <QImage>

#include "Platform/ViewKit/View.h"

namespace vorbel {

// The view at its ideal width (at least `size`'s) and `size`'s height, vertically centred, at
// `pixelRatio` pixels per point; dark, as the strip is drawn on a dark bar.
QImage trayPicture(const View& view, Size size, double pixelRatio);

QImage appMarkPicture(Size size, double pixelRatio);

}  // namespace vorbel
