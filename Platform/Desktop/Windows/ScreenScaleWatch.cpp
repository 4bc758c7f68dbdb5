/*
 * Passes three signals of the one followed screen on to a single callback, and keeps their
 * connections so that they are cut before another screen is followed or the object goes.
 */
#include "Platform/Desktop/Windows/ScreenScaleWatch.h"

namespace vorbel {

ScreenScaleWatch::ScreenScaleWatch(QObject* context, std::function<void()> changed)
    : context_(context), changed_(std::move(changed)) {}

ScreenScaleWatch::~ScreenScaleWatch() { stop(); }

void ScreenScaleWatch::follow(QScreen* screen) {
  if (screen == screen_) return;
  stop();
  screen_ = screen;
  if (!screen) return;
  const auto changed = [this] { changed_(); };
  // The lambda holds `this` while the receiver is `context_`, so destroying this object would not
  // end the connections by itself: stop() has to.
  connections_ = {QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, context_, changed),
                  QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, context_, changed),
                  QObject::connect(screen, &QScreen::geometryChanged, context_, changed)};
}

void ScreenScaleWatch::stop() {
  for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
  connections_.clear();
}

}  // namespace vorbel
