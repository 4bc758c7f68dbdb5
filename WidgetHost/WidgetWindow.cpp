/*
 * A desktop widget's window, which paints a ready-made picture and turns mouse input into the
 * callbacks of its Actions. The picture carries the scale it was drawn at; when the window's scale
 * differs, the window asks for a new one through `rescaled` and goes on showing the old one until
 * setPicture. A press starts either a click or a drag, and the release decides which one is
 * reported.
 */
#include "WidgetHost/WidgetWindow.h"

#include "Platform/Desktop/Windows/Compositor.h"
#include "Platform/Desktop/Windows/MenuLook.h"
#include "Platform/Desktop/Windows/RoundedMask.h"
#include "Platform/Desktop/Windows/X11Window.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace vorbel {

namespace {
// A press that moves less than this stays a click.
constexpr int dragThreshold = 3;
}  // namespace

WidgetWindow::WidgetWindow(QSize pointSize, Actions actions, std::function<bool()> composites)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus),
      actions_(std::move(actions)),
      composites_(composites ? std::move(composites) : std::function<bool()>(displayComposites)) {
  setObjectName(QStringLiteral("DesktopWidget"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  // A widget never takes focus, so its window is never active: Qt shows tooltips of inactive
  // windows only with this.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  setFixedSize(pointSize);
}

// The label serves as accessible name and tooltip, as the picture itself has no text to read out.
void WidgetWindow::setPicture(QImage picture, const QString& label) {
  picture_ = std::move(picture);
  setAccessibleName(label);
  setToolTip(label);
  // A new picture comes rarely: a compositor started or ended since the last is followed.
  applyShape();
  update();
}

void WidgetWindow::applyShape() {
  if (!composites_()) {
    setMask(roundedRegion(size(), cornerRadius));
  } else if (!mask().isEmpty()) {
    // Without compositing the mask cuts the corners; with it the translucent background does, so a
    // mask left from before is taken off.
    clearMask();
  }
}

void WidgetWindow::followScale() {
  // A picture drawn at 1 on a screen of 2 asks for a new one; once that carries 2, nothing more is
  // asked. Before the first picture there is nothing to redraw.
  if (!picture_.isNull() && picture_.devicePixelRatio() != devicePixelRatioF() && actions_.rescaled) actions_.rescaled();
}

bool WidgetWindow::event(QEvent* event) {
  // Sent when the window moved to another screen, before it repaints.
  if (event->type() == QEvent::ScreenChangeInternal) {
    screenWatch_.follow(screen());
    followScale();
  }
  return QWidget::event(event);
}

void WidgetWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  screenWatch_.follow(screen());
  applyShape();
  showOnAllDesktops(*this);
  skipTaskbarAndPager(*this);
}

void WidgetWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Source replaces the pixels. Blending a transparent colour over them would leave the old
  // picture in place.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!picture_.isNull()) painter.drawImage(QRectF(rect()), picture_);
}

void WidgetWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // Kept in global coordinates, since positions relative to the window would shift as the drag
  // moves it.
  pressedAt_ = event->globalPosition().toPoint();
  startTopLeft_ = pos();
  dragging_ = false;
}

void WidgetWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!pressedAt_) return;
  const QPoint offset = event->globalPosition().toPoint() - *pressedAt_;
  // Moving by (1, 1) adds up to 2 and is still a click, (2, 1) makes 3 and starts the drag. Once
  // started it stays a drag, even back at the starting point.
  if (!dragging_ && offset.manhattanLength() < dragThreshold) return;
  dragging_ = true;
  move(startTopLeft_ + offset);
}

void WidgetWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressedAt_) return QWidget::mouseReleaseEvent(event);
  pressedAt_.reset();
  if (dragging_) {
    if (actions_.moved) actions_.moved(pos());
  } else if (actions_.click) {
    actions_.click();
  }
  dragging_ = false;
}

std::unique_ptr<QMenu> WidgetWindow::makeMenu() {
  // The window is the menu's parent, yet the caller owns it: deleting it first takes it off the
  // parent's list of children.
  auto menu = std::make_unique<QMenu>(this);
  if (actions_.fillMenu) actions_.fillMenu(*menu);
  styleMenu(*menu, ColorScheme::dark);  // as dark as the widgets are drawn
  return menu;
}

void WidgetWindow::contextMenuEvent(QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu = makeMenu();
  if (!menu->isEmpty()) menu->exec(event->globalPos());
}

}  // namespace vorbel
