#pragma once
// One placed widget on the desktop: a frameless window below the other windows, on every
// desktop, out of the task bar, showing the widget's picture. A click opens the app; a drag
// moves the window (reported once it is dropped); the context menu is filled by the host.
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;

namespace vorbel {

class WidgetWindow : public QWidget {
 public:
  struct Actions {
    std::function<void()> click;
    std::function<void(QPoint topLeft)> moved;
    std::function<void(QMenu& menu)> fillMenu;
  };

  // `pointSize` is the widget's family size; the picture is drawn at the screen's scale.
  WidgetWindow(QSize pointSize, Actions actions);

  void setPicture(QImage picture, const QString& label);
  const QImage& picture() const { return picture_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  Actions actions_;
  QImage picture_;
  std::optional<QPoint> pressedAt_;  // global, while the primary button is down
  QPoint startTopLeft_;
  bool dragging_ = false;
};

}  // namespace vorbel
