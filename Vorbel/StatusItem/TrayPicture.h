#pragma once
// Pictures for the tray: a view drawn at the tray's icon size and the screen's pixel ratio, a
// view scaled to fill the icon, and the app's mark (three heat bars), shown when there is no
// strip to show so the item is never an empty, unclickable spot. All on a transparent ground.
#include <QImage>

#include <memory>
#include <optional>
#include <vector>

#include "MonitorUI/MenuBar/MenuBarStripModel.h"
#include "Platform/ViewKit/View.h"
#include "Vorbel/StatusItem/TrayStripFit.h"

namespace vorbel {

class ViewGraph;

// The environment the strip is drawn in: the desktop's colour scheme.
EnvironmentValues trayEnvironment(ColorScheme scheme);

// The view's ideal size in that environment.
Size trayIdealSize(const View& view, ColorScheme scheme);
// Its ideal width raised to the next whole point.
double fittingWidth(const View& view, ColorScheme scheme);

// The view drawn at `size`, at `pixelRatio` pixels per point.
QImage trayPicture(const View& view, Size size, double pixelRatio, ColorScheme scheme);

// The view as large as fits `room` with its proportions kept, centred, on a picture of the
// room's size. It is drawn at its final size, on the picture's pixel grid, so edges and text
// stay sharp (a drawn bitmap scaled afterwards would blur).
QImage filledTrayPicture(const View& view, Size room, double pixelRatio, ColorScheme scheme);
// The same for a view whose ideal size, `natural`, is known.
QImage filledTrayPicture(const View& view, Size natural, Size room, double pixelRatio, ColorScheme scheme);

// The ideal size of a strip drawn bare, kept for the next picture: it follows the strip's
// shape and texts alone (a number sits over the widest text of its item, bars have fixed
// frames), not its colours or fills, which change every second while the texts mostly stay.
// The graph it was laid out in is kept too: a new text is laid out in it again, not afresh.
class BareStripSize {
 public:
  BareStripSize();
  ~BareStripSize();
  BareStripSize(const BareStripSize&) = delete;
  BareStripSize& operator=(const BareStripSize&) = delete;

  Size of(const MenuBarStripModel& bare, ColorScheme scheme);

 private:
  struct Basis {
    MenuBarStripModel::Layout layout;
    std::vector<StatText> texts;
    ColorScheme scheme = ColorScheme::dark;
    bool operator==(const Basis&) const = default;
  };
  std::optional<Basis> basis_;
  Size size_;
  std::unique_ptr<ViewGraph> graph_;
};

// How a strip whose whole width is `fullWidth` fits `room`, and the width it is drawn at when
// it is not bare.
struct FittedStrip {
  TrayStripFit fit;
  double width = 0;
  bool operator==(const FittedStrip&) const = default;
};
FittedStrip fitStrip(const MenuBarStripModel& strip, double fullWidth, Size room, ColorScheme scheme);

// The tray picture of the strip so fitted, for a room of `room`: the fitted strip at its width
// and the room's height, or its bare first piece filling the room.
// A bare piece's size is taken from `bareSize` when given.
QImage fittedStripPicture(const MenuBarStripModel& strip, const FittedStrip& fitted, Size room, double pixelRatio,
                          ColorScheme scheme, BareStripSize* bareSize = nullptr);

QImage appMarkPicture(Size size, double pixelRatio);

// The pinned speed's picture for a room: its title on one line, centred, where the room is wider
// than tall and holds it; else its figure alone (a number, the unit left to the tooltip), as
// large as fits: in the strip's font over the width of three digits, so as large as the strip's
// own figure in the same room.
QImage speedTrayPicture(const std::string& title, const std::string& figure, Size room, double pixelRatio,
                        ColorScheme scheme);

// How the tray's pictures are drawn: for a panel of a known scheme; else for a dark one, with a
// dark edge around every figure so it also reads on a light panel.
struct TrayLook {
  ColorScheme scheme = ColorScheme::dark;
  bool edged = false;

  static TrayLook forPanel(std::optional<ColorScheme> panelScheme) {
    return panelScheme ? TrayLook{*panelScheme, false} : TrayLook{ColorScheme::dark, true};
  }
  bool operator==(const TrayLook&) const = default;
};

// The picture with a dark edge about a point wide around everything drawn, under it.
QImage withContrastEdge(const QImage& picture);

// Where an item's picture of `size` points shows that the dropdown hangs from it: the full
// width, at most 22 points tall, centred vertically.
Rect highlightFrame(Size size);
// The picture drawn over that highlight: a fill of the scheme's menu-bar highlight with
// corners of radius 5.
QImage withHighlight(const QImage& picture, ColorScheme scheme);

}  // namespace vorbel
