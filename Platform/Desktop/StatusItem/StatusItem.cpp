#include "Platform/Desktop/StatusItem/StatusItem.h"

#include "Platform/Base/Log.h"
#include "Platform/Desktop/StatusItem/TrayHostWatch.h"
#include "Platform/Desktop/Windows/MenuLook.h"
#include "Platform/Desktop/Windows/QtGeometry.h"
#include "Platform/Desktop/Windows/ScreenScaleWatch.h"
#include "Platform/Desktop/Windows/X11Window.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QTextDocument>
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <xcb/xcb.h>

#include <cmath>
#include <utility>
#include <vector>

namespace vorbel {
namespace {

// What StatusNotifierItem hosts and XEmbed trays commonly give an icon, in points.
constexpr double kTrayIconPoints = 22;
// How long the watcher may take to answer before it is asked again.
constexpr int kKindAnswerMillis = 2000;

// Which kind of tray this process's items speak, learned once for all of them. Qt's tray asks
// the watcher, blocking the main thread until it answers or the bus gives up (25 s), when the
// first item is built; so items are built only after the watcher answered our own question,
// asked without waiting. A watcher that hangs is asked again until it answers, and until then
// there is no item, as on a desktop without a tray.
struct TrayKindQuestion {
  std::optional<TrayKind> kind;
  std::vector<std::weak_ptr<std::function<void()>>> waiting;
  QObject* context = nullptr;  // ends the question with the application
  bool asking = false;
  bool toldUnanswered = false;

  void whenKnown(const std::shared_ptr<std::function<void()>>& build) {
    if (kind) {
      (*build)();
      return;
    }
    waiting.push_back(build);
    if (!asking) ask();
  }

  void ask() {
    asking = true;
    if (!context) context = new QObject(QCoreApplication::instance());
    askTrayKindForANewItem(BusAddress::session(), kKindAnswerMillis, context, [this](std::optional<TrayKind> answer) {
      if (!answer) {
        if (!toldUnanswered) Logger("status-item").warning("The tray watcher does not answer: the tray item waits for it");
        toldUnanswered = true;
        ask();
        return;
      }
      asking = false;
      kind = answer;
      for (const auto& entry : std::exchange(waiting, {})) {
        if (const auto build = entry.lock()) (*build)();
      }
    });
  }
};

TrayKindQuestion& trayKindQuestion() {
  static TrayKindQuestion question;
  return question;
}

// The window Qt's XEmbed tray draws an item in, found when it first paints the item's picture.
// The tray sizes it in device pixels, which Qt turns into points rounded to whole ones (a slot
// of 28×22 pixels at scale 1.25 is 22.4×17.6 points, told as 22×18), so its size is asked of
// the display once, when it is first painted, and then kept from the display's notices of the
// window's configuration: asking at every paint would hold the main thread for a round trip
// each time the picture changes. The slot is asked to be a square of the height the tray gives
// it: trays that size their slots from the icon's size hints then give the reading the room a
// tall panel has.
class TrayWindow final : public QAbstractNativeEventFilter {
 public:
  explicit TrayWindow(std::function<void()> onResized) : onResized_(std::move(onResized)) {}

  // The window's size in pixels as the item is painted in it.
  std::optional<QSize> paintedIn(QWidget& widget) {
    if (widget_ != &widget) {
      widget_ = &widget;
      id_ = xcb_window_t(widget.winId());
      pixels_ = QSize();
      if (!following_) QCoreApplication::instance()->installNativeEventFilter(this);
      following_ = true;
      if (const std::optional<QSize> pixels = windowPixels(widget)) resizedTo(*pixels);
    }
    if (pixels_.isEmpty()) return std::nullopt;
    if (widget.devicePixelRatio() != ratio_) {
      ratio_ = widget.devicePixelRatio();  // moved to a screen of another scale
      toldLater();
    }
    return pixels_;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !widget_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    constexpr std::uint8_t kSentEventBit = 0x80;
    if ((event->response_type & ~kSentEventBit) != XCB_CONFIGURE_NOTIFY) return false;
    const auto* configured = static_cast<const xcb_configure_notify_event_t*>(message);
    if (configured->window == id_) resizedTo(QSize(configured->width, configured->height));
    return false;  // Qt follows it too
  }

  // The window's size in points, unrounded; none before it was painted.
  std::optional<Size> points() const {
    if (!widget_ || pixels_.isEmpty()) return std::nullopt;
    const double ratio = widget_->devicePixelRatio();
    return Size{pixels_.width() / ratio, pixels_.height() / ratio};
  }
  // The window's pixel ratio; none before it was painted.
  std::optional<double> pixelRatio() const {
    if (!widget_) return std::nullopt;
    return widget_->devicePixelRatio();
  }

 private:
  void resizedTo(QSize pixels) {
    if (pixels == pixels_ || pixels.isEmpty()) return;
    pixels_ = pixels;
    ratio_ = widget_->devicePixelRatio();
    askForMinimumPixels(*widget_, QSize(pixels.height(), pixels.height()));
    toldLater();
  }
  // Told outside the paint or the event being handled: the new picture is given from there.
  void toldLater() {
    QTimer::singleShot(0, context_.get(), [this] {
      if (onResized_) onResized_();
    });
  }

  QPointer<QWidget> widget_;
  xcb_window_t id_ = XCB_WINDOW_NONE;
  bool following_ = false;
  QSize pixels_;
  double ratio_ = 0;
  std::function<void()> onResized_;
  std::unique_ptr<QObject> context_ = std::make_unique<QObject>();  // ends the posted call with the item
};

std::function<void()>& onFirstShown() {
  static std::function<void()> action;
  return action;
}

void noteShown() {
  if (auto action = std::exchange(onFirstShown(), nullptr)) action();
}

// Draws the item's picture in Qt's XEmbed tray window pixel for pixel. Qt's own icon engine
// fits a picture to the window's rounded size in points and so resamples, and blurs, a picture
// drawn for the slot's very pixels. The picture whose pixel ratio is closest to the window's is
// drawn unscaled, centred on whole pixels.
class ExactPictureEngine final : public QIconEngine {
 public:
  ExactPictureEngine(std::vector<QImage> pictures, std::weak_ptr<TrayWindow> window)
      : pictures_(std::move(pictures)), window_(std::move(window)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    std::optional<QSize> windowPixels;
    if (auto* widget = dynamic_cast<QWidget*>(painter->device())) {
      if (const auto window = window_.lock()) windowPixels = window->paintedIn(*widget);
    }
    const QImage* picture = closestTo(painter->device()->devicePixelRatio());
    if (!picture) return;
    // The rect is the window's rounded size in points: its pixels are the window's when known.
    const QRect target = painter->deviceTransform().mapRect(QRectF(rect)).toRect();
    const QSize room = windowPixels.value_or(target.size());
    const QPoint corner =
        target.topLeft() + QPoint((room.width() - picture->width()) / 2, (room.height() - picture->height()) / 2);
    QImage unscaled = *picture;
    unscaled.setDevicePixelRatio(1);
    painter->save();
    // Device pixels from here on.
    painter->setWorldTransform(painter->deviceTransform().inverted() * painter->worldTransform());
    painter->drawImage(corner, unscaled);
    painter->restore();
    noteShown();
  }

  QIconEngine* clone() const override { return new ExactPictureEngine(*this); }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const QImage& picture : pictures_) sizes.push_back(picture.size());
    return sizes;
  }

 private:
  const QImage* closestTo(double ratio) const {
    const QImage* closest = nullptr;
    for (const QImage& picture : pictures_) {
      if (!closest || std::abs(picture.devicePixelRatio() - ratio) < std::abs(closest->devicePixelRatio() - ratio)) {
        closest = &picture;
      }
    }
    return closest;
  }

  std::vector<QImage> pictures_;
  std::weak_ptr<TrayWindow> window_;
};

}  // namespace

std::string trayToolTip(const std::string& plain, TrayToolTipReader reader) {
  if (reader == TrayToolTipReader::statusNotifierTitle) return plain;
  return Qt::convertFromPlainText(QString::fromStdString(plain)).toStdString();
}

std::string statusToolTip(const std::string& tooltip, const std::string& spokenLabel) {
  if (spokenLabel.empty() || spokenLabel == tooltip) return tooltip;
  if (tooltip.empty()) return spokenLabel;
  return tooltip + "\n" + spokenLabel;
}

struct StatusItem::Icon {
  // Built once the kind of tray is known; until then what the item is given is kept for it.
  std::unique_ptr<QSystemTrayIcon> tray;
  std::shared_ptr<std::function<void()>> build;
  std::vector<QImage> pictures;
  std::shared_ptr<TrayWindow> window = std::make_shared<TrayWindow>([this] { roomMayHaveChanged(); });
  std::function<void()> onRoomChanged;
  // Where the tray says nothing of its window, the icon is drawn at the primary screen's scale.
  QObject screenContext;
  ScreenScaleWatch primaryScreen{&screenContext, [this] { roomMayHaveChanged(); }};
  std::unique_ptr<QMenu> menu;
  bool shown = false;
  std::function<void(const StatusItemClick&)> onClick;
  std::string toolTip;  // as written
  bool toolTipOffered = true;
  // Who draws the tooltip, known once the item is shown: asking the tray costs a round trip to
  // the display, so it is asked again only when the item is shown again or clicked.
  TrayToolTipReader reader = TrayToolTipReader::statusNotifierTitle;

  // The icon's frame as the host tells it: only an XEmbed tray, which Qt draws the item and its
  // tooltip in, gives one.
  std::optional<QRect> geometry() const {
    if (!tray) return std::nullopt;
    const QRect frame = tray->geometry();
    if (!frame.isValid() || frame.isEmpty()) return std::nullopt;
    return frame;
  }
  void roomMayHaveChanged() {
    if (onRoomChanged) onRoomChanged();
  }
  void followPrimaryScreen() {
    primaryScreen.follow(QGuiApplication::primaryScreen());
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, &screenContext, [this](QScreen* screen) {
      primaryScreen.follow(screen);
      roomMayHaveChanged();
    });
  }
  double pixelRatio() const {
    if (const std::optional<double> ratio = window->pixelRatio()) return *ratio;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
  }
  void learnTrayKind() {
    reader = geometry() ? TrayToolTipReader::qtToolTip : TrayToolTipReader::statusNotifierTitle;
  }
  void applyToolTip() {
    // Qt's own tooltip (an XEmbed tray's) stays up until the pointer moves: it goes at once.
    if (!toolTipOffered && QToolTip::isVisible()) QToolTip::hideText();
    if (!tray) return;
    const QString text = toolTipOffered ? QString::fromStdString(trayToolTip(toolTip, reader)) : QString();
    if (tray->toolTip() != text) tray->setToolTip(text);
  }
  void applyShown() {
    if (!tray) return;
    tray->setVisible(shown);
    if (!shown) return;
    // Which tray holds the item is known from here on.
    learnTrayKind();
    applyToolTip();
    noteHandedOver();
  }
  // A StatusNotifierItem host draws what it is handed.
  void noteHandedOver() const {
    if (tray && shown && !pictures.empty() && trayKindQuestion().kind == TrayKind::statusNotifier) noteShown();
  }

  // A StatusNotifierItem host takes the pictures as they are and picks a size; an XEmbed tray
  // window is painted by Qt, which gets the pictures drawn into it unscaled.
  QIcon icon() const {
    if (trayKindQuestion().kind == TrayKind::xembed) return QIcon(new ExactPictureEngine(pictures, window));
    QIcon icon;
    for (const QImage& picture : pictures) icon.addPixmap(QPixmap::fromImage(picture));
    return icon;
  }

  void clicked(QSystemTrayIcon::ActivationReason reason) {
    // A double click has already been reported as its first click; a right click opens the
    // menu where there is one.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context) return;
    if (reason == QSystemTrayIcon::Context && menu) {
      openMenuForHost();
      return;
    }
    if (!onClick) return;
    learnTrayKind();
    applyToolTip();
    if (const std::optional<QRect> frame = geometry()) {
      onClick({toYUp(*frame), false});
      return;
    }
    onClick({toYUp(QRect(QCursor::pos(), QSize(0, 0))), true});
  }

  // On an XEmbed tray Qt opens the menu at a right click itself. StatusNotifierItem hosts
  // mostly draw the menu the item exports; one that calls the item's ContextMenu instead asks the
  // item to open it, which Qt's item leaves undone, dropping where the host asked for it too.
  void openMenuForHost() {
    if (trayKindQuestion().kind == TrayKind::statusNotifier) menu->popup(QCursor::pos());
  }

  void buildTray() {
    tray = std::make_unique<QSystemTrayIcon>();
    QObject::connect(tray.get(), &QSystemTrayIcon::activated, tray.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) { clicked(reason); });
    tray->setIcon(icon());
    if (menu) tray->setContextMenu(menu.get());
    applyToolTip();
    applyShown();
  }
};

StatusItem::StatusItem() : icon_(std::make_unique<Icon>()) {
  icon_->build = std::make_shared<std::function<void()>>([icon = icon_.get()] { icon->buildTray(); });
  icon_->followPrimaryScreen();
  trayKindQuestion().whenKnown(icon_->build);
}

StatusItem::~StatusItem() = default;

bool StatusItem::hostAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

std::optional<TrayKind> StatusItem::boundKind() { return trayKindQuestion().kind; }

StatusItem::IconRoom StatusItem::iconRoom() const {
  const double ratio = icon_->pixelRatio();
  if (const std::optional<Size> points = icon_->window->points()) return {*points, true, ratio};
  if (const std::optional<QRect> frame = icon_->geometry())
    return {{double(frame->width()), double(frame->height())}, true, ratio};
  return {{kTrayIconPoints, kTrayIconPoints}, false, ratio};
}

void StatusItem::setImages(const std::vector<QImage>& images) {
  icon_->pictures = images;
  if (icon_->tray) icon_->tray->setIcon(icon_->icon());
  icon_->noteHandedOver();
}

void StatusItem::setOnFirstShown(std::function<void()> action) { onFirstShown() = std::move(action); }

void StatusItem::setImage(const QImage& image) { setImages({image}); }

void StatusItem::setToolTip(const std::string& tooltip, const std::string& spokenLabel) {
  icon_->toolTip = statusToolTip(tooltip, spokenLabel);
  icon_->applyToolTip();
}

std::string StatusItem::toolTipText() const { return icon_->toolTip; }

void StatusItem::setToolTipOffered(bool offered) {
  if (icon_->toolTipOffered == offered) return;
  icon_->toolTipOffered = offered;
  icon_->applyToolTip();
}

bool StatusItem::offersToolTip() const { return icon_->toolTipOffered; }

void StatusItem::setOnRoomChanged(std::function<void()> onRoomChanged) {
  icon_->onRoomChanged = std::move(onRoomChanged);
}

void StatusItem::setOnClick(std::function<void(const StatusItemClick&)> onClick) {
  icon_->onClick = std::move(onClick);
}

void StatusItem::setMenu(const std::vector<StatusItemMenuEntry>& entries, ColorScheme scheme) {
  auto menu = std::make_unique<QMenu>();
  for (const StatusItemMenuEntry& entry : entries) {
    if (entry.title.empty()) {
      menu->addSeparator();
      continue;
    }
    QObject::connect(menu->addAction(QString::fromStdString(entry.title)), &QAction::triggered, menu.get(),
                     [action = entry.action] {
                       if (action) action();
                     });
  }
  styleMenu(*menu, scheme);
  if (icon_->tray) icon_->tray->setContextMenu(menu.get());
  icon_->menu = std::move(menu);
}

const QMenu* StatusItem::menu() const { return icon_->menu.get(); }

std::vector<std::string> StatusItem::menuTitles() const {
  std::vector<std::string> titles;
  if (!icon_->menu) return titles;
  for (const QAction* action : icon_->menu->actions()) titles.push_back(action->isSeparator() ? "" : action->text().toStdString());
  return titles;
}

bool StatusItem::chooseMenuEntry(const std::string& title) const {
  if (!icon_->menu) return false;
  for (QAction* action : icon_->menu->actions()) {
    if (!action->isSeparator() && action->text().toStdString() == title) {
      action->trigger();
      return true;
    }
  }
  return false;
}

std::optional<Rect> StatusItem::iconFrame() const {
  if (const std::optional<QRect> frame = icon_->geometry()) return toYUp(*frame);
  return std::nullopt;
}

void StatusItem::show() {
  icon_->shown = true;
  icon_->applyShown();
}

void StatusItem::hide() {
  icon_->shown = false;
  icon_->applyShown();
}

bool StatusItem::isVisible() const { return icon_->shown; }

}  // namespace vorbel
