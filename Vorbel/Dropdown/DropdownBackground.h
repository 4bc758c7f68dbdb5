#pragma once
// The dropdown's background: its content on a dark tint with corners of radius 14 at any size,
// as opaque as the display needs. It tells when its content's ideal size changed.
#include <QImage>
#include <QWidget>

#include <functional>

namespace vorbel {

class DropdownBackground final : public QWidget {
 public:
  // Takes ownership of `content`, which fills the background.
  explicit DropdownBackground(QWidget* content);

  QWidget* content() const { return content_; }
  void setOnContentResized(std::function<void()> onResized) { onResized_ = std::move(onResized); }
  QSize sizeHint() const override;
  // The tint's opacity, 0 to 1.
  void setTintOpacity(double opacity);
  double tintOpacity() const { return opacity_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* content_;
  QImage mask_;
  double opacity_ = -1;
  std::function<void()> onResized_;
};

}  // namespace vorbel
