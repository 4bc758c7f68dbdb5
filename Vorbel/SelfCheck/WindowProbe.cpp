#include "Vorbel/SelfCheck/WindowProbe.h"

#include <QApplication>

#include "MonitorUI/Charts/LiveLayerView.h"
#include "MonitorUI/Charts/NumberRollView.h"
#include "Platform/Desktop/Hosting/HostingView.h"

namespace vorbel::WindowProbe {
namespace {

QWidget* firstVisible(const std::function<bool(const QWidget&)>& matches) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && matches(*window)) return window;
  }
  return nullptr;
}

}  // namespace

QWidget* visibleWindowTitled(std::string_view title) {
  const QString wanted = QString::fromUtf8(title.data(), qsizetype(title.size()));
  return firstVisible([&](const QWidget& window) { return window.windowTitle() == wanted; });
}

QWidget* visibleWindowOfKind(std::string_view kind) {
  const QString wanted = QString::fromUtf8(kind.data(), qsizetype(kind.size()));
  return firstVisible([&](const QWidget& window) { return window.objectName() == wanted; });
}

HostingView* hostedContent(QWidget* window) {
  if (!window) return nullptr;
  if (auto* self = dynamic_cast<HostingView*>(window)) return self;
  return window->findChild<HostingView*>();
}

Rect frame(const QWidget& window, const ScreenSpace& space) {
  const QRect g = window.geometry();
  return space.flip(Rect{{double(g.x()), double(g.y())}, {double(g.width()), double(g.height())}});
}

std::size_t rollingNumbers(HostingView* content) { return content ? NumberRollProbe::count(content->graph()) : 0; }

std::size_t liveLevels(HostingView* content) { return content ? LiveLevelProbe::count(content->graph()) : 0; }

}  // namespace vorbel::WindowProbe
