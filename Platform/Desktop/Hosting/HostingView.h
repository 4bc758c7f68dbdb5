#pragma once
// A QWidget that shows a view: it renders the view graph at the screen's pixel scale, redraws
// only what changed when the views' state or observed models change (scheduled and coalesced,
// nothing while nothing changed), routes pointer, key and drag events to the views, reports
// the view's ideal size (for windows that follow their content), can let clicks pass through,
// and shows what the views ask for: native menus, popovers as windows, sheets, confirmation
// dialogs, tooltips and drags. Window classes take it as their content widget.
//
// While its window is hidden or minimised the view neither refreshes nor draws: changes wait
// until it shows. Once its window has closed it lets its tree go (views, their state, layers
// and pictures) at the next turn of the event loop, keeping the root view, the environment, its
// last ideal size and which focus stop had the focus, and makes the tree anew when it shows, is
// asked for its size or is brought up to date. What must outlive a close lives in models outside
// the tree. A view never shown builds its tree only then, too.
//
// It draws at the pixel ratio of the screen its window is on: moved to a screen of another scale,
// or when its screen's scale changes, it lays out and draws again whole at the new ratio at once.
//
// Text fields take input methods: while one has the focus the widget accepts them, shows what
// is being composed at the caret and tells the input method where the caret is, so its
// candidate window opens beside the field.
//
// Each window has its own layer engine (in its views' environment as LayerEngineKey) paced by a
// frame driver: while a view or a layer moves, each frame lays out and redraws what moved; when
// nothing moves no timer is armed and nothing is drawn. The desktop's reduce-motion setting
// (setAppearance, or reduceMotion in the environment) reaches both the views and the engine.
//
// What the views' tasks and deadlines hand to the main thread runs at a later turn of the event
// loop while the view lives; what is still on its way when it goes is dropped.
#include "Platform/Desktop/App/QtMainExecutor.h"
#include "Platform/Desktop/Appearance/Appearance.h"
#include "Platform/Desktop/Hosting/KeptImage.h"
#include "Platform/Desktop/Windows/ScreenScaleWatch.h"
#include "Platform/ViewKit/Environment.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/View.h"
#include "Platform/ViewKit/Layers/FrameDriver.h"
#include "Platform/ViewKit/Layers/LayerEngine.h"
#include "Platform/ViewKit/Layers/QtTimerSource.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

class QAccessibleEvent;
class QPainter;

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vorbel {

// The environment a window's views start from: the user's locale for dates and times and the
// user's time zone, as they are when the window is made.
EnvironmentValues userEnvironment();
// The same for a window drawn in `scheme` whatever the desktop's setting; the menus and tooltips
// its views open take that scheme too.
EnvironmentValues userEnvironment(ColorScheme scheme);

class HostingView : public QWidget, public ViewHost {
 public:
  explicit HostingView(QWidget* parent = nullptr, EnvironmentValues environment = userEnvironment());
  ~HostingView() override;

  void setRootView(View view);
  // The views' environment; the window sets its layer engine and display scale in it.
  void setEnvironment(EnvironmentValues environment);
  // The desktop's colour scheme and reduce-motion setting.
  void setAppearance(const Appearance& appearance);
  ViewGraph& graph() { return graph_; }
  LayerEngine& layerEngine() { return engine_; }
  // The frames drawn because something moved (not the redraws of changes); idle when nothing does.
  const FrameDriver& frameDriver() const { return driver_; }

  // Called after the view's ideal size changed (the base widget has already updated its geometry).
  void setOnSizeChange(std::function<void()> action) { onSizeChange_ = std::move(action); }
  // Its views cover every pixel of it with an opaque colour (a window's content with a background
  // of its own): the window beneath then paints nothing under each repaint first.
  void setOpaque(bool opaque) { setAttribute(Qt::WA_OpaquePaintEvent, opaque); }
  // Draws into a picture of the whole view kept for it and repaints from that: where a repaint
  // shows what the window showed moved sideways (a sliding chart), the window system moves the
  // pixels it shows and only those that differ are sent. For an opaque view whose views fill it.
  void setMovesSlidPixels(bool moves);
  bool movesSlidPixels() const { return movesSlidPixels_; }
  // Draws `backdrop` beneath its views in each part it repaints (given the painter and the part,
  // in logical pixels; it keeps to that part): a picture the widget beneath would otherwise paint
  // under every repaint. The view then covers its pixels itself, so the widgets beneath it get
  // no paint of their own and each frame begins one painter, not one per widget.
  void setBackdrop(std::function<void(QPainter&, const QRectF&)> backdrop);
  // Clicks fall through to whatever lies beneath.
  void setPassesClicksThrough(bool passes);
  bool passesClicksThrough() const { return passesClicksThrough_; }
  QSize sizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  // Brings the graph up to date now instead of at the next turn of the event loop, making its
  // tree first when it has none.
  void flush();
  // How often the window was painted within a frame or a scheduled update, without a turn of
  // the event loop of its own.
  int paintsInPlace() const { return paintsInPlace_; }
  // Whether the view holds its tree now (see above).
  bool holdsTree() const { return graph_.hasTree(); }
  int paintCount() const { return paints_; }
  // What the last paint covered, in logical pixels.
  const QRegion& lastPaintRegion() const { return lastPaint_; }
  // How often the view was brought up to date: what it shows may have changed since a count.
  int flushCount() const { return flushes_; }

  // ViewHost.
  void showMenu(const std::vector<MenuItem>& items, Point at) override;
  void present(const void* key, const Presentation& presentation) override;
  void dismiss(const void* key) override;
  void startDrag(const std::vector<DragItem>& items, std::function<void()> ended) override;
  // The window showing a presentation (tests look at it).
  QWidget* presentedWindow(const void* key) const;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dragLeaveEvent(QDragLeaveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void press(QMouseEvent* e, int clickCount);
  void schedule();
  // Whether what changes is worth drawing: the window is shown and not minimised.
  bool drawable() const;
  // Makes the tree from the root view when the graph holds none.
  void makeTree();
  // At the next turn, lets the tree go unless the view shows again by then, and the freed heap;
  // after its window `closed`, what drawing keeps and the clean file pages the process holds too.
  void releaseWhileHidden(bool closed = false);
  // How a relayout shows what it damaged: at the next turn of the event loop, or painted and
  // sent to the screen at once (from the event loop's own callbacks, never from inside an event
  // handler, where a paint may not run).
  enum class Repaint { later, now };
  void relayout(Repaint repaint = Repaint::later);
  void bringUpToDate(Repaint repaint);
  // Draws the damaged region band by band with `painter`.
  void drawBands(QPainter& painter, const QRegion& region);
  // Draws `damaged` into the kept picture, moves the pixels shown where it slid, and returns
  // what is left to repaint.
  QRegion moveSlidPixels(const QRegion& damaged);
  bool pictureFits() const;
  QRect devicePixels(const QRect& logical) const;
  static QRect devicePixels(const QRect& logical, double ratio);
  // Keeps the input method in step with the focused text field: on or off, where the caret is;
  // a composition left in a field that lost the focus is dropped.
  void followInputMethod();
  // Ends a composition in progress, committing what it shows (before a click lands elsewhere,
  // or the window goes).
  void commitComposition();
  EnvironmentValues windowEnvironment(EnvironmentValues environment);
  // Takes the window's pixel ratio into the views' environment; whether it changed.
  bool takeDisplayScale();
  // Brings the view to its window's pixel ratio now when it changed, or when it shows.
  void followScale();
  // Declared before the graph: the graph's layers go before their engine, and its views' tasks
  // and waits end before what they hand over is let go.
  QtMainExecutor main_;
  LayerEngine engine_;
  QtTimerSource timer_;
  FrameDriver driver_;
  EnvironmentValues environment_;
  ViewGraph graph_;
  View root_;
  bool scheduled_ = false;
  bool waiting_ = false;  // a change came while the view was not drawable
  bool releasePending_ = false;
  bool afterClose_ = false;  // the release to come follows a close
  bool passesClicksThrough_ = false;
  int paints_ = 0;
  int paintsInPlace_ = 0;
  QRegion lastPaint_;
  bool movesSlidPixels_ = false;
  QImage picture_;          // the whole view as drawn last, while it moves slid pixels
  std::vector<KeptImage> slidBefore_;  // the areas that may have slid, as they were before a frame
  bool unpainted_ = false;  // a repaint asked for is still to come: the window lags the picture
  int flushes_ = 0;
  Size ideal_;
  std::optional<TextInputState> textInput_;  // as the input method was last told
  std::function<void()> onSizeChange_;
  std::function<void(QPainter&, const QRectF&)> backdrop_;
  std::map<const void*, QWidget*> presented_;
  ScreenScaleWatch screenWatch_{this, [this] { followScale(); }};  // the screen its window is on
};

// Installs the bridge that exposes hosted views to the desktop's screen reader (once).
void installHostingAccessibility();
// Tells the screen reader where the view's keyboard focus went and what changed on the focused
// element, when one listens (the view calls it after each update); `afresh` names the focused
// element even when it was named before (the widget took the focus back).
void announceHostingAccessibility(HostingView& view, bool afresh = false);
// Sends the bridge's events to `sink` instead of the platform's screen-reader bridge (tests;
// an empty one restores the platform's).
void setHostingAccessibilityEventSink(std::function<void(QAccessibleEvent&)> sink);

}  // namespace vorbel
