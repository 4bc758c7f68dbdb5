/*
 * Draws a panel's shadow into a cached image and shows it in a window of its own that takes
 * neither focus nor clicks. place() derives the window's frame from the panel's, and painting
 * builds the image anew only when the cached one has another size or was dropped on hiding. The
 * frame and the painting rest on the same layout, a margin of twice the blur radius, so the two
 * have to change together.
 */
#include "Platform/Desktop/Windows/ShadowWindow.h"

#include "Platform/Desktop/Windows/NativeWindowRelease.h"
#include "Platform/Desktop/Windows/QtGeometry.h"
#include "Platform/Desktop/Windows/X11Window.h"
#include "Platform/ViewKit/Layers/GaussianBlur.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <QWindow>

namespace vorbel {

// With the default look the margin is 60. A panel at (100, 200) of 300 by 400 gives a frame at
// (40, 116) of 420 by 484, whose top is at 600 like the panel's.
Rect shadowWindowFrame(const Rect& panel, const ShadowLook& look) {
  const double margin = 2 * look.radius;
  return {{panel.minX() - margin, panel.minY() - margin - look.offsetY},
          {panel.width() + 2 * margin, panel.height() + margin + look.offsetY}};
}

class ShadowWindow::Widget final : public QWidget {
 public:
  explicit Widget(ShadowLook look)
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                             Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                             Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint),
        look_(look) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  ShadowLook look_;

 protected:
  // Before the window is mapped: a compositor reads it as it maps the window.
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    markAsDrawnShadow(*this);
  }
  // Hidden with its panel: its picture, and after the panel's wait its native window, go.
  void hideEvent(QHideEvent* event) override {
    QWidget::hideEvent(event);
    cache_ = QImage();
    letNativeWindowGoWhenClosed(*this, *event, kPanelWindowWait, [this] { destroy(); });
  }

  void paintEvent(QPaintEvent*) override {
    const double margin = 2 * look_.radius;
    // The panel's shape in the window's y-down points, undoing shadowWindowFrame: a window of 420
    // by 484 gives 300 by 400 at (60, 0).
    const QRectF shape(margin, 0, width() - 2 * margin, height() - margin - look_.offsetY);
    QPainterPath path;
    path.addRoundedRect(shape, look_.cornerRadius, look_.cornerRadius);
    // The size is the cache's only key: moving the window costs no blur, but a change of `look_`
    // alone would keep the old picture. A dropped image has no size and so is drawn anew.
    if (cache_.size() != size()) {
      // Drawn in black at the look's opacity, blurred, then cut out where the panel lies.
      cache_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
      // A new QImage holds uninitialised memory, which the blur would spread into the picture.
      cache_.fill(Qt::transparent);
      QPainter shadow(&cache_);
      shadow.setRenderHint(QPainter::Antialiasing);
      shadow.fillPath(path.translated(0, look_.offsetY), QColor(0, 0, 0, int(255 * look_.opacity)));
      // The painter has to let go of the image before the blur works on its pixels.
      shadow.end();
      // A deviation of a third of the radius: the blur reaches the radius out, within the margins.
      gaussianBlur(cache_, look_.radius / 3, BlurChannels::alpha);
      QPainter cut(&cache_);
      cut.setRenderHint(QPainter::Antialiasing);
      // Clear erases whatever the brush, so the black only says where. Pixels at the antialiased
      // edge are erased in part, which keeps the rounded corners smooth.
      cut.setCompositionMode(QPainter::CompositionMode_Clear);
      cut.fillPath(path, Qt::black);
    }
    QPainter painter(this);
    // Source replaces the window's pixels, transparent ones included, where the usual mode would
    // blend over what is there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, cache_);
  }

 private:
  QImage cache_;
};

ShadowWindow::ShadowWindow(ShadowLook look) : widget_(std::make_unique<Widget>(look)) {}
ShadowWindow::~ShadowWindow() = default;

void ShadowWindow::place(const Rect& panelFrame) {
  widget_->setGeometry(toYDown(shadowWindowFrame(panelFrame, widget_->look_)));
}

Rect ShadowWindow::frame() const { return toYUp(widget_->geometry()); }

void ShadowWindow::show() {
  widget_->show();
}

void ShadowWindow::hide() { widget_->hide(); }
bool ShadowWindow::isVisible() const { return widget_->isVisible(); }

QWidget* ShadowWindow::widget() const { return widget_.get(); }

bool ShadowWindow::passesInput() const {
  // Before the native window is made there is no handle, and the widget's own flags answer
  // instead.
  const QWindow* window = widget_->windowHandle();
  return widget_->testAttribute(Qt::WA_TransparentForMouseEvents) &&
         (window ? window->flags().testFlag(Qt::WindowTransparentForInput)
                 : widget_->windowFlags().testFlag(Qt::WindowTransparentForInput));
}

}  // namespace vorbel
