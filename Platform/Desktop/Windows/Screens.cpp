/*
 * Reads the connected screens from Qt and hands them on in y-up points, each with an identifier
 * built from what the display reports. The space for flipping is made from the primary screen's
 * geometry at each call, so it follows a change of screens without being told. A watch object
 * joins the signals of the application and its screens into one callback, which does nothing until
 * setOnChange has stored a function.
 */
#include "Platform/Desktop/Windows/Screens.h"

#include "Platform/Desktop/Windows/QtGeometry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace vorbel {

std::string screenIdentifier(const std::string& manufacturer, const std::string& model,
                             const std::string& serial, const std::string& connector) {
  // With a serial the connector is left out, so the identifier stays the same on another port.
  // Without one, model "M27" on DP-1 becomes "M27@DP-1" and changes when it is plugged in
  // elsewhere.
  if (!serial.empty()) return "EDID:" + manufacturer + ":" + model + ":" + serial;
  if (!model.empty()) return model + "@" + connector;
  return connector;
}

ScreenSpace currentScreenSpace() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return ScreenSpace(0);
  const QRect geometry = primary->geometry();
  // A primary screen at y = 0 and 1080 points high gives 1080, so y-down 1000 flips to 80.
  // QRect::bottom() would give 1079, one short.
  return ScreenSpace(geometry.y() + geometry.height());
}

namespace {

ScreenInfo describe(const QScreen& screen) {
  return {screenIdentifier(screen.manufacturer().toStdString(), screen.model().toStdString(),
                           screen.serialNumber().toStdString(), screen.name().toStdString()),
          screen.name().toStdString(), toYUp(screen.geometry()), toYUp(screen.availableGeometry()),
          screen.devicePixelRatio()};
}

}  // namespace

// `context` is the receiver of each connection made here, so destroying the Watch cuts them all
// and no lambda is left with a dangling pointer.
struct QtScreens::Watch {
  QObject context;
  std::function<void()> onChange;

  void follow(QScreen* screen) {
    for (auto signal : {&QScreen::geometryChanged, &QScreen::availableGeometryChanged}) {
      QObject::connect(screen, signal, &context, [this] { changed(); });
    }
    // Another scale: windows on it are placed by its frames in points anew.
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, &context, [this] { changed(); });
  }
  void changed() {
    if (onChange) onChange();
  }
};

QtScreens::QtScreens() : watch_(std::make_unique<Watch>()) {
  for (QScreen* screen : QGuiApplication::screens()) watch_->follow(screen);
  auto* app = qGuiApp;
  QObject::connect(app, &QGuiApplication::screenAdded, &watch_->context, [watch = watch_.get()](QScreen* screen) {
    // Its own signals are connected before the change is told; the constructor only reached the
    // screens present then.
    watch->follow(screen);
    watch->changed();
  });
  QObject::connect(app, &QGuiApplication::screenRemoved, &watch_->context,
                   [watch = watch_.get()] { watch->changed(); });
  QObject::connect(app, &QGuiApplication::primaryScreenChanged, &watch_->context,
                   [watch = watch_.get()] { watch->changed(); });
}

QtScreens::~QtScreens() = default;

std::vector<ScreenInfo> QtScreens::screens() const {
  std::vector<ScreenInfo> list;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) list.push_back(describe(*primary));
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) list.push_back(describe(*screen));
  }
  return list;
}

std::optional<Point> QtScreens::pointer() const {
  // Wayland does not tell a client where the pointer is on the whole desktop, so none is reported
  // rather than a wrong point.
  if (QGuiApplication::platformName() == QStringLiteral("wayland")) return std::nullopt;
  const QPoint position = QCursor::pos();
  return currentScreenSpace().flip(Point{double(position.x()), double(position.y())});
}

ScreenSpace QtScreens::space() const { return currentScreenSpace(); }

void QtScreens::setOnChange(std::function<void()> onChange) { watch_->onChange = std::move(onChange); }

}  // namespace vorbel
