/*
 * Ties a callback to Qt's application state changes through an observer object the caller owns:
 * destroying it breaks the connection, and states other than active are ignored.
 */
#include "Platform/Desktop/App/AppActivation.h"

#include <QGuiApplication>

namespace vorbel {

std::unique_ptr<QObject> whenApplicationBecomesActive(std::function<void()> action) {
  if (!qGuiApp) return nullptr;
  auto observer = std::make_unique<QObject>();
  QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, observer.get(),
                   [action = std::move(action)](Qt::ApplicationState state) {
                     if (state == Qt::ApplicationActive) action();
                   });
  return observer;
}

}  // namespace vorbel
