#include "Platform/Desktop/Hosting/HostingView.h"

#include "Platform/Base/Clock.h"
#include "Platform/Base/FreedMemory.h"
#include "Platform/Base/LocaleInfo.h"
#include "Platform/Desktop/Appearance/SchemePalette.h"
#include "Platform/Desktop/Hosting/AfterLastClose.h"
#include "Platform/Desktop/Hosting/PaintBands.h"
#include "Platform/Desktop/Hosting/SlidPixels.h"
#include "Platform/Desktop/Windows/MenuTitles.h"
#include "Platform/Desktop/Windows/MenuLook.h"
#include "Platform/Desktop/Windows/NativeWindowRelease.h"
#include "Platform/ViewKit/Internal/LineEditor.h"
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Layers/LayerHost.h"
#include "Platform/ViewKit/Layers/LayerRenderer.h"

#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace vorbel {
namespace {

Point toPoint(const QPointF& p) { return {p.x(), p.y()}; }

// Letting the clean file pages go interrupts every processor, and the next window opened reads its
// code in again: it waits until no window has been open for as long as a panel keeps its native
// window, so closing the dropdown again and again lets them go once, after the last close, and
// closing it to open the settings lets them go only after the settings closed too.
// Never destroyed: a view may still close while the program ends, with no application left to
// wait in.
AfterLastClose& cleanFilePagesRelease() {
  static auto* release = new AfterLastClose(
      kPanelWindowWait,
      [](std::chrono::milliseconds after, std::function<void()> then) {
        if (qApp) QTimer::singleShot(after, qApp, std::move(then));
      },
      [] { releaseCleanFilePages(); });
  return *release;
}

KeyModifiers toModifiers(Qt::KeyboardModifiers m) {
  KeyModifiers out = KeyModifiers::none;
  if (m & Qt::ShiftModifier) out = out | KeyModifiers::shift;
  if (m & Qt::ControlModifier) out = out | KeyModifiers::command;  // Ctrl stands for Command
  if (m & Qt::AltModifier) out = out | KeyModifiers::option;
  if (m & Qt::MetaModifier) out = out | KeyModifiers::control;
  return out;
}

std::optional<PointerEvent::Button> pointerButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return PointerEvent::Button::primary;
    case Qt::RightButton: return PointerEvent::Button::secondary;
    case Qt::MiddleButton: return PointerEvent::Button::middle;
    default: return std::nullopt;
  }
}

std::optional<KeyPress> toKeyPress(const QKeyEvent& e) {
  KeyPress k{Key::character, e.text().toStdString(), toModifiers(e.modifiers())};
  switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: k.key = Key::returnKey; break;
    case Qt::Key_Escape: k.key = Key::escape; break;
    case Qt::Key_Tab: k.key = Key::tab; break;
    case Qt::Key_Backtab:
      k.key = Key::tab;
      k.modifiers = k.modifiers | KeyModifiers::shift;
      break;
    case Qt::Key_Space: k.key = Key::space; break;
    case Qt::Key_Up: k.key = Key::upArrow; break;
    case Qt::Key_Down: k.key = Key::downArrow; break;
    case Qt::Key_Left: k.key = Key::leftArrow; break;
    case Qt::Key_Right: k.key = Key::rightArrow; break;
    case Qt::Key_Backspace: k.key = Key::deleteBackward; break;
    case Qt::Key_Delete: k.key = Key::deleteForward; break;
    case Qt::Key_Home: k.key = Key::home; break;
    case Qt::Key_End: k.key = Key::end; break;
    case Qt::Key_PageUp: k.key = Key::pageUp; break;
    case Qt::Key_PageDown: k.key = Key::pageDown; break;
    case Qt::Key_Insert: k.key = Key::insert; break;
    case Qt::Key_Menu: k.key = Key::menu; break;
    case Qt::Key_F10: k.key = Key::f10; break;
    default:
      if (e.text().isEmpty() || !e.text().at(0).isPrint()) {
        // A letter with Ctrl held types no text: the shortcut still names the letter.
        if (e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z) {
          k.characters = std::string(1, char('a' + (e.key() - Qt::Key_A)));
          return k;
        }
        return std::nullopt;
      }
  }
  return k;
}

std::vector<DragItem> itemsOf(const QMimeData* mime) {
  std::vector<DragItem> items;
  if (!mime) return items;
  for (const QString& format : mime->formats()) items.push_back({format.toStdString(), mime->data(format).toStdString()});
  return items;
}

void fillMenu(QMenu& menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    if (item.separator) {
      menu.addSeparator();
      continue;
    }
    if (!item.submenu.empty()) {
      QMenu* sub = addTitledMenu(menu, item.title);
      sub->setEnabled(item.enabled);
      fillMenu(*sub, item.submenu);
      continue;
    }
    QAction* action = addTitledAction(menu, item.title);
    action->setEnabled(item.enabled);
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    if (item.action) QObject::connect(action, &QAction::triggered, action, [run = item.action] { run(); });
  }
}

// A window that shows a presented view and tells its presenter when the user closes it.
class PresentedWindow : public QWidget {
 public:
  PresentedWindow(QWidget* owner, Qt::WindowFlags flags, const EnvironmentValues& env)
      : QWidget(owner, flags), content_(new HostingView(this, env)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    // The keys typed while it is open (Tab, arrows, Space) go to its views: a popup window
    // gives them to its focus widget and keeps Escape, which its views leave alone.
    setFocusProxy(content_);
    content_->setFocus();
  }
  void show(const Presentation& p) {
    dismiss_ = p.dismiss;
    EnvironmentValues env = content_->graph().environment();
    env.set<DismissActionKey>(DismissAction{std::make_shared<std::function<void()>>(p.dismiss)});
    // Light or dark like the view that presents it, its own background included.
    env.colorScheme = p.colorScheme;
    content_->setEnvironment(env);
    setPalette(schemePalette(p.colorScheme));
    setAutoFillBackground(true);
    content_->setRootView(p.content);
    content_->flush();
    resize(content_->sizeHint());
  }
  void closeQuietly() {
    dismiss_ = nullptr;
    close();
  }

 protected:
  void hideEvent(QHideEvent* e) override {
    QWidget::hideEvent(e);
    if (auto d = std::exchange(dismiss_, nullptr)) d();  // closed by the user (a click outside)
  }

 private:
  HostingView* content_;
  std::function<void()> dismiss_;
};

// The start of a length `size` placed at `start` and kept within [low, high) as far as it fits;
// one longer than the room starts at `low`.
int keptWithin(int start, int size, int low, int high) { return std::max(low, std::min(start, high - size)); }

// Where a popover of `size` opens beside `anchor` on the `edge` side, as toolkits place menus:
// on the other side when only that side has room, centred on the anchor along it, and moved
// back within `available` (the screen less its panels) where it would run past an edge.
QPoint popoverOrigin(const QRect& anchor, const QSize& size, Edge edge, const QRect& available) {
  const int left = available.left(), top = available.top();
  const int right = left + available.width(), bottom = top + available.height();
  const int anchorRight = anchor.left() + anchor.width(), anchorBottom = anchor.top() + anchor.height();
  const int aboveY = anchor.top() - size.height(), belowY = anchorBottom;
  const int beforeX = anchor.left() - size.width(), afterX = anchorRight;
  const bool roomAbove = aboveY >= top, roomBelow = belowY + size.height() <= bottom;
  const bool roomBefore = beforeX >= left, roomAfter = afterX + size.width() <= right;
  const int centredX = anchor.center().x() - size.width() / 2;
  const int centredY = anchor.center().y() - size.height() / 2;
  QPoint origin;
  switch (edge) {
    case Edge::top: origin = {centredX, roomAbove || !roomBelow ? aboveY : belowY}; break;
    case Edge::leading: origin = {roomBefore || !roomAfter ? beforeX : afterX, centredY}; break;
    case Edge::trailing: origin = {roomAfter || !roomBefore ? afterX : beforeX, centredY}; break;
    default: origin = {centredX, roomBelow || !roomAbove ? belowY : aboveY}; break;
  }
  return {keptWithin(origin.x(), size.width(), left, right), keptWithin(origin.y(), size.height(), top, bottom)};
}

// The available area of the screen `anchor` lies on (the view's own, or the primary screen's
// when it lies on none).
QRect availableAreaAround(const QRect& anchor, const QWidget& view) {
  const QScreen* screen = QGuiApplication::screenAt(anchor.center());
  if (!screen) screen = view.screen() ? view.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(anchor.center(), QSize(1, 1));
}

}  // namespace

EnvironmentValues userEnvironment() {
  EnvironmentValues environment;
  environment.locale = currentTimeLocaleId();
  environment.timeZone = currentTimeZoneId();
  return environment;
}

EnvironmentValues userEnvironment(ColorScheme scheme) {
  EnvironmentValues environment = userEnvironment();
  environment.colorScheme = scheme;
  return environment;
}

HostingView::HostingView(QWidget* parent, EnvironmentValues environment)
    : QWidget(parent),
      engine_(SuspendingClock::shared()),
      driver_(engine_, timer_),
      environment_(windowEnvironment(std::move(environment))),
      graph_(environment_) {
  installHostingAccessibility();
  setMouseTracking(true);
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  graph_.setHost(this);
  graph_.setMainExecutor(&main_);
  graph_.setKeepsPictures(true);  // a window repaints what changed around what did not
  graph_.setInvalidationHandler([this] { schedule(); });
  // What moved is laid out and drawn again, and painted in the same turn of the event loop: a
  // repaint left for the next turn would wake the loop a second time every frame.
  driver_.setFrameHandler([this] { relayout(Repaint::now); });
}

EnvironmentValues HostingView::windowEnvironment(EnvironmentValues environment) {
  environment.set<LayerEngineKey>(&engine_);
  environment.displayScale = devicePixelRatioF();
  engine_.setReduceMotion(environment.reduceMotion);
  return environment;
}

HostingView::~HostingView() {
  cleanFilePagesRelease().closed(this);
  graph_.setHost(nullptr);
  for (auto& [key, window] : presented_) delete window;
}

void HostingView::setRootView(View view) {
  root_ = std::move(view);
  if (graph_.hasTree() && graph_.update(root_)) schedule();
}

void HostingView::setEnvironment(EnvironmentValues environment) {
  environment_ = windowEnvironment(std::move(environment));
  graph_.setEnvironment(environment_);
  if (graph_.hasTree() && graph_.update(root_)) schedule();
}

void HostingView::setAppearance(const Appearance& appearance) {
  EnvironmentValues env = environment_;
  env.colorScheme = appearance.scheme;
  env.reduceMotion = appearance.reduceMotion;
  setEnvironment(std::move(env));
}

void HostingView::setBackdrop(std::function<void(QPainter&, const QRectF&)> backdrop) {
  backdrop_ = std::move(backdrop);
  setOpaque(backdrop_ != nullptr);
  picture_ = QImage();  // drawn whole again, on the new backdrop
  update();
}

void HostingView::setPassesClicksThrough(bool passes) {
  passesClicksThrough_ = passes;
  setAttribute(Qt::WA_TransparentForMouseEvents, passes);
}

QSize HostingView::sizeHint() const {
  // Without a tree (never shown, or closed since) the size is the one it would show at.
  if (!graph_.hasTree()) const_cast<HostingView*>(this)->flush();
  return QSize(int(std::ceil(ideal_.width - 1e-6)), int(std::ceil(ideal_.height - 1e-6)));
}

// Redraws wait for the event loop, so several changes in one turn cost one pass.
void HostingView::schedule() {
  if (scheduled_) return;
  if (!drawable()) {
    waiting_ = true;  // brought up to date when it shows
    return;
  }
  scheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    if (!scheduled_) return;  // brought up to date meanwhile, or let go
    if (drawable()) return bringUpToDate(Repaint::now);
    scheduled_ = false;
    waiting_ = true;  // hidden meanwhile: brought up to date when it shows
  });
}

bool HostingView::drawable() const { return isVisible() && !window()->isMinimized(); }

void HostingView::makeTree() {
  if (graph_.hasTree()) return;
  graph_.update(root_);
  if (!isVisible()) releaseWhileHidden();  // made only to be measured or brought up to date
}

void HostingView::releaseWhileHidden(bool closed) {
  afterClose_ = afterClose_ || closed;
  if (releasePending_) return;
  releasePending_ = true;
  QTimer::singleShot(0, this, [this] {
    releasePending_ = false;
    const bool closedWindow = std::exchange(afterClose_, false);
    if (isVisible() || !graph_.hasTree()) return;
    graph_.release();
    scheduled_ = false;
    waiting_ = false;
    releaseTextCaches();  // the shapes of texts that window showed
    // After a close, the outlines and blurred pictures it drew, the code that drew them and the
    // font pages it read; not after a mere measuring, which would only have what the tray draws
    // every second made and read in again.
    if (closedWindow) {
      releaseDrawingStores();
      releaseShapingTables();
    }
    returnFreedMemory();  // what the tree held, back to the system
  });
}

void HostingView::flush() { bringUpToDate(Repaint::later); }

void HostingView::bringUpToDate(Repaint repaint) {
  scheduled_ = false;
  waiting_ = false;
  makeTree();
  const bool rescaled = takeDisplayScale();
  graph_.refresh();
  relayout(rescaled ? Repaint::later : repaint);
  if (rescaled) update();  // every pixel, at the new ratio
  driver_.drawnOutsideFrame();  // the repaint it asked for shows the animations' first frame
  ++flushes_;
  announceHostingAccessibility(*this);
  followInputMethod();
}

bool HostingView::takeDisplayScale() {
  const double ratio = devicePixelRatioF();
  if (environment_.displayScale == ratio) return false;
  environment_.displayScale = ratio;
  graph_.setEnvironment(environment_);  // lets go of what it kept beneath moving views
  graph_.update(root_);
  return true;
}

void HostingView::followScale() {
  if (environment_.displayScale == devicePixelRatioF() || !graph_.hasTree()) return;
  // The pictures kept for the old ratio (outlines, glyphs, blurs) would not be drawn again.
  releaseDrawingStores();
  if (drawable())
    flush();
  else
    waiting_ = true;  // brought to the new ratio when it shows
}

void HostingView::followInputMethod() {
  std::optional<TextInputState> state = graph_.hasTree() ? graph_.textInputState() : std::nullopt;
  if (state == textInput_) return;
  const bool otherField = textInput_ && textInput_->composing && (!state || !state->composing);
  textInput_ = std::move(state);
  if (testAttribute(Qt::WA_InputMethodEnabled) != textInput_.has_value())
    setAttribute(Qt::WA_InputMethodEnabled, textInput_.has_value());  // Qt tells the input method
  if (!hasFocus()) return;
  if (otherField) QGuiApplication::inputMethod()->reset();
  if (textInput_) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

void HostingView::commitComposition() {
  if (textInput_ && textInput_->composing && hasFocus()) QGuiApplication::inputMethod()->commit();
}

void HostingView::relayout(Repaint repaint) {
  if (!graph_.hasTree()) return;  // let go: the last ideal size stands
  Size ideal = graph_.idealSize();
  if (ideal != ideal_) {
    ideal_ = ideal;
    updateGeometry();
    if (onSizeChange_) onSizeChange_();
  }
  graph_.layout({double(width()), double(height())});
  QRegion damaged;
  const QPoint origin = mapTo(window(), QPoint(0, 0));
  const double ratio = devicePixelRatioF();  // asked of the window's screen: once, not per area
  for (const Rect& d : graph_.takeDamagedAreas()) {
    const QRect area = QRectF(d.minX(), d.minY(), d.width(), d.height()).toAlignedRect().adjusted(-1, -1, 1, 1);
    damaged += deviceAlignedRect(area, ratio, origin);
  }
  if (damaged.isEmpty()) {
    driver_.showedNothingNew();
    return;
  }
  if (movesSlidPixels_) damaged = moveSlidPixels(damaged);
  unpainted_ = true;
  if (repaint == Repaint::later) return update(damaged);
  ++paintsInPlace_;
  QWidget::repaint(damaged);
}

void HostingView::setMovesSlidPixels(bool moves) {
  if (moves == movesSlidPixels_) return;
  movesSlidPixels_ = moves;
  picture_ = QImage();
  update();
}

bool HostingView::pictureFits() const {
  const double ratio = devicePixelRatioF();
  return !picture_.isNull() && picture_.devicePixelRatio() == ratio && picture_.size() == devicePixels(rect()).size();
}

QRect HostingView::devicePixels(const QRect& logical) const { return devicePixels(logical, devicePixelRatioF()); }

QRect HostingView::devicePixels(const QRect& logical, double ratio) {
  return QRectF(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio, logical.height() * ratio).toAlignedRect();
}

namespace {
// Areas narrower or lower than this (device pixels) are repainted: no chart slides in them.
constexpr int kSlidAreaWidth = 64, kSlidAreaHeight = 16;
// A chart moves this many device pixels a frame at most: one at each frame while it slides.
constexpr int kMostSlidPixels = 4;

// The logical pixels that cover `device` pixels: itself at a ratio of one, where it is taken in
// one union rather than a union for each of its rectangles.
QRegion logicalPixelsOf(const QRegion& device, double ratio) {
  if (ratio == 1) return device;
  QRegion logical;
  for (const QRect& d : device) logical += QRectF(d.x() / ratio, d.y() / ratio, d.width() / ratio, d.height() / ratio).toAlignedRect();
  return logical;
}
}  // namespace

QRegion HostingView::moveSlidPixels(const QRegion& damagedAnywhere) {
  const QRegion damaged = damagedAnywhere & rect();
  if (!pictureFits()) {
    picture_ = QImage();  // made whole at the next paint
    return damaged;
  }
  const double ratio = devicePixelRatioF();
  const int step = int(std::lround(ratio));
  // The pixels shown are the picture's only when every repaint asked for came; a move is in
  // whole logical pixels.
  const bool shown = !unpainted_ && drawable() && std::abs(ratio - step) < 1e-9;
  // The areas large enough to slide, as they were: kept in the same memory from frame to frame,
  // whatever their sizes, each a few hundred kilobytes that would be mapped anew and faulted in.
  struct Area {
    QRect logical, pixels;
  };
  std::vector<Area> areas;
  for (const QRect& r : damaged) {
    const QRect pixels = devicePixels(r, ratio);
    if (!shown || pixels.width() < kSlidAreaWidth || pixels.height() < kSlidAreaHeight) continue;
    if (slidBefore_.size() <= areas.size()) slidBefore_.emplace_back();
    QImage& before = slidBefore_[areas.size()].at(pixels.size(), picture_.format());
    for (int y = 0; y < pixels.height(); ++y)
      std::memcpy(before.scanLine(y), picture_.constScanLine(pixels.y() + y) + pixels.x() * 4, std::size_t(pixels.width()) * 4);
    areas.push_back({r, pixels});
  }
  {
    QPainter painter(&picture_);
    drawBands(painter, damaged);
  }
  QRegion left = damaged;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const Area& area = areas[i];
    const QImage& before = slidBefore_[i].at(area.pixels.size(), picture_.format());
    const std::optional<SlidPixels> slid = slidPixels(before, picture_, area.pixels.topLeft(), step, kMostSlidPixels / step);
    if (!slid) continue;
    if (slid->dx != 0) scroll(slid->dx / step, 0, area.logical);
    left -= area.logical;
    left += logicalPixelsOf(slid->differing, ratio);
  }
  return left;
}

void HostingView::drawBands(QPainter& painter, const QRegion& region) {
  // Each damaged area on its own, band by band: views between them are neither drawn nor
  // blended twice, and no fill is large enough for Qt to hand to its thread pool.
  for (const QRectF& r : paintBands(region, devicePixelRatioF())) {
    if (backdrop_) {
      painter.save();
      backdrop_(painter, r);
      painter.restore();
    }
    graph_.draw(painter, Rect{{r.x(), r.y()}, {r.width(), r.height()}});
  }
}

bool HostingView::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      // Tab and Shift-Tab go to the views before Qt's own focus chain.
      keyPressEvent(key);
      return true;
    }
  }
  // The keys go elsewhere (another window, a popover or menu opened from here) and come back.
  if (e->type() == QEvent::FocusOut) graph_.setReceivesKeys(false);
  if (e->type() == QEvent::FocusIn) graph_.setReceivesKeys(true);
  if (e->type() == QEvent::FocusIn) {
    // After Qt has told the screen reader the widget has focus: the focused view inside has it.
    QTimer::singleShot(0, this, [this] { announceHostingAccessibility(*this, true); });
  }
  // Sent to every widget of a window that moved to another screen, before it repaints.
  if (e->type() == QEvent::ScreenChangeInternal) {
    screenWatch_.follow(screen());
    followScale();
  }
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    if (auto text = graph_.tooltipAt(toPoint(help->pos()))) {
      // Tooltips carry outside names; shown as plain text, never read as markup, in the
      // window's light or dark.
      QToolTip::setPalette(schemePalette(graph_.environment().colorScheme));
      QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(QString::fromStdString(*text)), this);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(e);
}

void HostingView::paintEvent(QPaintEvent* e) {
  ++paints_;
  // A ratio that changed without a word from the platform: drawn again at it right after.
  if (environment_.displayScale != devicePixelRatioF()) QTimer::singleShot(0, this, [this] { followScale(); });
  lastPaint_ = e->region();
  unpainted_ = false;
  QPainter painter(this);
  if (!movesSlidPixels_) return drawBands(painter, e->region());
  if (!pictureFits()) {
    picture_ = QImage(devicePixels(rect()).size(), QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(devicePixelRatioF());
    picture_.fill(Qt::transparent);
    QPainter whole(&picture_);
    drawBands(whole, QRegion(rect()));
  }
  // Band by band too: a copy of more rows is a fill Qt hands to its thread pool.
  const double ratio = devicePixelRatioF();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRectF& r : paintBands(e->region(), ratio))
    painter.drawImage(r, picture_, QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
}

void HostingView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  relayout();
}

void HostingView::mousePressEvent(QMouseEvent* e) { press(e, 1); }

// Qt sends the second press of a double click here instead of to mousePressEvent.
void HostingView::mouseDoubleClickEvent(QMouseEvent* e) { press(e, 2); }

void HostingView::press(QMouseEvent* e, int clickCount) {
  commitComposition();
  const std::optional<PointerEvent::Button> button = pointerButton(e->button());
  if (!button) return e->ignore();  // the side buttons (back, forward) mean nothing to views
  if (!graph_.handlePointer({.kind = PointerEvent::Kind::press, .location = toPoint(e->position()), .button = *button,
                             .modifiers = toModifiers(e->modifiers()), .clickCount = clickCount}))
    e->ignore();
  flush();
}

void HostingView::mouseMoveEvent(QMouseEvent* e) {
  graph_.handlePointer({.kind = PointerEvent::Kind::move, .location = toPoint(e->position())});
  flush();
}

void HostingView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return e->ignore();  // only the primary button's press lasts
  graph_.handlePointer({.kind = PointerEvent::Kind::release, .location = toPoint(e->position())});
  flush();
}

void HostingView::wheelEvent(QWheelEvent* e) {
  QPointF delta = e->pixelDelta().isNull() ? QPointF(e->angleDelta()) / 8.0 * 2 : QPointF(e->pixelDelta());
  if (!graph_.handlePointer({.kind = PointerEvent::Kind::scroll, .location = toPoint(e->position()),
                             .scrollDelta = {-delta.x(), -delta.y()}}))
    e->ignore();
  flush();
}

void HostingView::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  if (!graph_.hasTree()) return;
  graph_.handlePointer({.kind = PointerEvent::Kind::exit});
  flush();
}

// Shown again (or restored): the tree is made anew where it was let go, and what changed
// meanwhile is taken in.
void HostingView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  cleanFilePagesRelease().shown(this);
  // Only for the Qt widgets a shown view opens (menus, tooltips, dialogs): the views draw with
  // the kit's own text engine. Not at start, where the desktop's font list costs the tray's
  // first picture its time.
  registerFonts();
  screenWatch_.follow(screen());
  if (!graph_.hasTree() || waiting_) flush();
}

// A window closed or hidden keeps what was typed into its focused field. Minimised, it keeps
// its tree; closed, it lets it go.
void HostingView::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  if (!e->spontaneous()) cleanFilePagesRelease().closed(this);  // minimised, it is still open
  if (!graph_.hasTree()) return;
  graph_.dropKeptBackdrops();  // what lay beneath moving views, drawn anew when it shows
  commitComposition();
  graph_.endEditing();
  flush();
  if (!e->spontaneous()) {
    picture_ = QImage();  // drawn whole when it shows again
    slidBefore_.clear();
    releaseWhileHidden(true);
  }
}

void HostingView::keyPressEvent(QKeyEvent* e) {
  auto key = toKeyPress(*e);
  if (!key || !graph_.handleKey(*key)) {
    e->ignore();
    return;
  }
  flush();
}

void HostingView::inputMethodEvent(QInputMethodEvent* e) {
  TextComposition composition{e->preeditString().toStdString(), int(e->preeditString().size()),
                              e->commitString().toStdString(), e->replacementStart(), e->replacementLength()};
  for (const QInputMethodEvent::Attribute& a : e->attributes())
    if (a.type == QInputMethodEvent::Cursor) composition.preeditCaret = a.start;
  if (!graph_.hasTree() || !graph_.compose(composition)) {
    e->ignore();
    return;
  }
  e->accept();
  flush();
}

QVariant HostingView::inputMethodQuery(Qt::InputMethodQuery query) const {
  const std::optional<TextInputState>& state = textInput_;
  if (query == Qt::ImEnabled) return state.has_value();
  if (!state) return QWidget::inputMethodQuery(query);
  const QString text = QString::fromStdString(state->text);
  const int from = std::min(state->caret, state->anchor), to = std::max(state->caret, state->anchor);
  switch (query) {
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: {
      const Rect& r = state->caretRect;
      return QRectF(r.minX(), r.minY(), r.width(), r.height()).toAlignedRect();
    }
    case Qt::ImSurroundingText: return text;
    case Qt::ImCursorPosition: return state->caret;
    case Qt::ImAnchorPosition: return state->anchor;
    case Qt::ImAbsolutePosition: return state->caret;
    case Qt::ImCurrentSelection: return text.mid(from, to - from);
    case Qt::ImTextBeforeCursor: return text.left(state->caret);
    case Qt::ImTextAfterCursor: return text.mid(state->caret);
    case Qt::ImMaximumTextLength: return LineEditor::kMaximumLength;
    case Qt::ImHints: return int(Qt::ImhNone);
    case Qt::ImEnterKeyType: return int(Qt::EnterKeyDone);
    default: return QWidget::inputMethodQuery(query);
  }
}

void HostingView::dragEnterEvent(QDragEnterEvent* e) {
  e->acceptProposedAction();
  dragMoveEvent(e);
}

void HostingView::dragMoveEvent(QDragMoveEvent* e) {
  DropOperation op = graph_.dragMoved(toPoint(e->position()), itemsOf(e->mimeData()));
  if (op == DropOperation::forbidden || op == DropOperation::cancel) {
    e->ignore();
  } else {
    e->setDropAction(op == DropOperation::move ? Qt::MoveAction : Qt::CopyAction);
    e->accept();
  }
  flush();
}

void HostingView::dragLeaveEvent(QDragLeaveEvent*) {
  graph_.dragExited();
  flush();
}

void HostingView::dropEvent(QDropEvent* e) {
  if (graph_.drop(toPoint(e->position()), itemsOf(e->mimeData())))
    e->acceptProposedAction();
  else
    e->ignore();
  flush();
}

void HostingView::showMenu(const std::vector<MenuItem>& items, Point at) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  fillMenu(*menu, items);
  styleMenu(*menu, graph_.environment().colorScheme);
  menu->popup(mapToGlobal(QPointF(at.x, at.y).toPoint()));
}

void HostingView::present(const void* key, const Presentation& p) {
  auto it = presented_.find(key);
  if (p.kind == Presentation::Kind::confirmationDialog) {
    if (it != presented_.end()) return;  // already asking
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString::fromStdString(p.title), QString::fromStdString(p.message),
                                QMessageBox::NoButton, this);
    box->setPalette(schemePalette(p.colorScheme));
    for (const DialogButton& b : p.buttons) {
      auto role = b.role == ButtonRole::destructive ? QMessageBox::DestructiveRole
                  : b.role == ButtonRole::cancel    ? QMessageBox::RejectRole
                                                    : QMessageBox::AcceptRole;
      QPushButton* button = box->addButton(QString::fromStdString(b.title), role);
      QObject::connect(button, &QPushButton::clicked, box, [action = b.action] {
        if (action) action();
      });
    }
    // A confirmation can always be turned down: without a cancel button of its own it gets one.
    const bool cancels = std::any_of(p.buttons.begin(), p.buttons.end(),
                                     [](const DialogButton& b) { return b.role == ButtonRole::cancel; });
    if (!cancels) box->addButton(QMessageBox::Cancel);
    QObject::connect(box, &QMessageBox::finished, box, [dismiss = p.dismiss] {
      if (dismiss) dismiss();
    });
    presented_[key] = box;
    box->open();
    return;
  }
  PresentedWindow* window = it != presented_.end() ? static_cast<PresentedWindow*>(it->second) : nullptr;
  if (!window) {
    Qt::WindowFlags flags = p.kind == Presentation::Kind::popover ? Qt::Popup | Qt::FramelessWindowHint : Qt::Sheet | Qt::Dialog;
    window = new PresentedWindow(this, flags, graph_.environment());
    if (p.kind == Presentation::Kind::sheet) window->setWindowModality(Qt::WindowModal);
    presented_[key] = window;
  }
  window->show(p);
  QRect anchor(mapToGlobal(QPointF(p.anchor.minX(), p.anchor.minY()).toPoint()),
               QSize(int(std::ceil(p.anchor.width())), int(std::ceil(p.anchor.height()))));
  if (p.kind == Presentation::Kind::popover)
    window->move(popoverOrigin(anchor, window->size(), p.arrowEdge, availableAreaAround(anchor, *this)));
  window->QWidget::show();
}

void HostingView::dismiss(const void* key) {
  auto it = presented_.find(key);
  if (it == presented_.end()) return;
  QWidget* window = it->second;
  presented_.erase(it);
  if (auto* w = dynamic_cast<PresentedWindow*>(window)) w->closeQuietly();
  window->deleteLater();
}

QWidget* HostingView::presentedWindow(const void* key) const {
  auto it = presented_.find(key);
  return it == presented_.end() ? nullptr : it->second;
}

void HostingView::startDrag(const std::vector<DragItem>& items, std::function<void()> ended) {
  auto* drag = new QDrag(this);
  auto* mime = new QMimeData;
  for (const DragItem& item : items) mime->setData(QString::fromStdString(item.type), QByteArray::fromStdString(item.data));
  drag->setMimeData(mime);
  drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
  if (ended) ended();
}

}  // namespace vorbel
