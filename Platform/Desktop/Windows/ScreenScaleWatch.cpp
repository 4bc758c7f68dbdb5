#include "Platform/Desktop/Windows/ScreenScaleWatch.h"

namespace vorbel {

ScreenScaleWatch::ScreenScaleWatch(QObject* context, std::function<void()> changed)
    : context_(context), changed_(std::move(changed)) {}

ScreenScaleWatch::~ScreenScaleWatch() { stop(); }

bool ScreenScaleWatch::follow(QScreen* screen) {
  if (screen == screen_) return false;
  stop();
  screen_ = screen;
  if (!screen) return true;
  const auto changed = [this] { changed_(); };
  connections_ = {QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, context_, changed),
                  QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, context_, changed),
                  QObject::connect(screen, &QScreen::geometryChanged, context_, changed)};
  return true;
}

void ScreenScaleWatch::stop() {
  for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
  connections_.clear();
}

}  // namespace vorbel
