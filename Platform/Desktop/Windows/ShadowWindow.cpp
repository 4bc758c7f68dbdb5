#include "Platform/Desktop/Windows/ShadowWindow.h"

#include "Platform/Desktop/Windows/QtGeometry.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorbel {

Rect shadowWindowFrame(const Rect& panel, const ShadowLook& look) {
  const double margin = 2 * look.radius;
  return {{panel.minX() - margin, panel.minY() - margin - look.offsetY},
          {panel.width() + 2 * margin, panel.height() + margin + look.offsetY}};
}

namespace {

// Three box blurs of the alpha channel approximate a Gaussian of the given radius.
void blurAlpha(QImage& image, int radius) {
  if (radius <= 0) return;
  const int width = image.width(), height = image.height();
  std::vector<int> line(std::max(width, height));
  auto pass = [&](bool horizontal) {
    const int count = horizontal ? height : width, length = horizontal ? width : height;
    for (int i = 0; i < count; ++i) {
      auto alpha = [&](int j) -> uchar& {
        uchar* pixel = horizontal ? image.scanLine(i) + 4 * j : image.scanLine(j) + 4 * i;
        return pixel[3];
      };
      for (int j = 0; j < length; ++j) line[j] = alpha(j);
      int sum = 0;
      for (int j = -radius; j <= radius; ++j) sum += line[std::clamp(j, 0, length - 1)];
      for (int j = 0; j < length; ++j) {
        alpha(j) = uchar(sum / (2 * radius + 1));
        sum += line[std::min(j + radius + 1, length - 1)] - line[std::max(j - radius, 0)];
      }
    }
  };
  for (int round = 0; round < 3; ++round) {
    pass(true);
    pass(false);
  }
}

}  // namespace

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
  void paintEvent(QPaintEvent*) override {
    const double margin = 2 * look_.radius;
    const QRectF shape(margin, 0, width() - 2 * margin, height() - margin - look_.offsetY);
    QPainterPath path;
    path.addRoundedRect(shape, look_.cornerRadius, look_.cornerRadius);
    if (cache_.size() != size()) {
      // Drawn in black at full strength, blurred, then faded to the look's opacity.
      cache_ = QImage(size(), QImage::Format_ARGB32);
      cache_.fill(Qt::transparent);
      QPainter shadow(&cache_);
      shadow.setRenderHint(QPainter::Antialiasing);
      shadow.fillPath(path.translated(0, look_.offsetY), QColor(0, 0, 0, int(255 * look_.opacity)));
      shadow.end();
      blurAlpha(cache_, int(std::lround(look_.radius / 3)));
      QPainter cut(&cache_);
      cut.setRenderHint(QPainter::Antialiasing);
      cut.setCompositionMode(QPainter::CompositionMode_Clear);
      cut.fillPath(path, Qt::black);
    }
    QPainter painter(this);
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

bool ShadowWindow::passesInput() const {
  const QWindow* window = widget_->windowHandle();
  return widget_->testAttribute(Qt::WA_TransparentForMouseEvents) &&
         (window ? window->flags().testFlag(Qt::WindowTransparentForInput)
                 : widget_->windowFlags().testFlag(Qt::WindowTransparentForInput));
}

}  // namespace vorbel
