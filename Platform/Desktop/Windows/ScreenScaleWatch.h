#pragma once
// ScreenScaleWatch: tells when the pixel scale of the screen it follows may have changed. Qt
// gives a window's widgets no word of that (only of a move to another screen): the screen's dots
// per inch, which set the scale on X11 (Xft.dpi) and elsewhere, and its geometry in points,
// which a new scale changes, are followed instead. One screen at a time; a screen that goes
// away is let go of.
#include <QMetaObject>
#include <QPointer>
#include <QScreen>

#include <functional>
#include <vector>

namespace vorbel {

class ScreenScaleWatch {
 public:
  // `changed` runs in `context` (and no more once it is gone).
  ScreenScaleWatch(QObject* context, std::function<void()> changed);
  ~ScreenScaleWatch();
  ScreenScaleWatch(const ScreenScaleWatch&) = delete;
  ScreenScaleWatch& operator=(const ScreenScaleWatch&) = delete;

  // Follows `screen` from now on (none: nothing).
  void follow(QScreen* screen);

 private:
  void stop();
  QObject* context_;
  std::function<void()> changed_;
  QPointer<QScreen> screen_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace vorbel
