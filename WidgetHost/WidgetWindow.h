#pragma once
// One placed widget on the desktop: a frameless window below the other windows, on every
// desktop, out of the task bar, showing the widget's picture. A click opens the app; a drag
// moves the window (reported once it is dropped); the context menu is filled by the host.
// Where nothing composites, the window is shaped to the widget's rounded outline, as the
// dropdown is: its transparent corners would show black.
#include <QImage>
#include <QWidget>

#include "MonitorUI/Theme/Theme.h"
#include "Platform/Desktop/Windows/ScreenScaleWatch.h"

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace vorbel {

class WidgetWindow : public QWidget {
 public:
  struct Actions {
    std::function<void()> click;
    std::function<void(QPoint topLeft)> moved;
    std::function<void(QMenu& menu)> fillMenu;
    // Moved to a screen of another scale, or its screen's scale changed: its picture is to be
    // drawn again at the new one.
    std::function<void()> rescaled;
  };

  // The corner radius of every widget's rounded shape, in points.
  static constexpr double cornerRadius = Theme::Radius::widget;

  // `pointSize` is the widget's family size; the picture is drawn at the screen's scale.
  // `composites` tells whether the display composites, asked at every showing and picture (the
  // live answer when not given).
  WidgetWindow(QSize pointSize, Actions actions, std::function<bool()> composites = {});

  void setPicture(QImage picture, const QString& label);
  const QImage& picture() const { return picture_; }
  // The context menu, filled by the host; the caller shows it.
  std::unique_ptr<QMenu> makeMenu();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void applyShape();
  // Asks for the picture anew when it was drawn at another ratio than the window's.
  void followScale();

  Actions actions_;
  std::function<bool()> composites_;
  QImage picture_;
  std::optional<QPoint> pressedAt_;  // global, while the primary button is down
  QPoint startTopLeft_;
  bool dragging_ = false;
  ScreenScaleWatch screenWatch_{this, [this] { followScale(); }};  // the screen it is on
};

}  // namespace vorbel
