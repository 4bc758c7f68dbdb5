#pragma once
// The dropdown's background: its content on a translucent dark tint with corners of radius 14
// at any size. It tells when its content's ideal size changed.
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

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* content_;
  QImage mask_;
  QImage drawn_;  // the background at the widget's size and scale
  std::function<void()> onResized_;
};

}  // namespace vorbel
