/*
 * Finds the application's visible top-level windows and reads what they show. Both lookups share
 * one scan of Qt's top-level widgets and compare the whole title or object name, case included.
 * The result, which may be none, can go straight to the content lookup and the counters, which
 * accept none; only the frame needs a real window.
 */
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

// geometry() leaves out the title bar and border the desktop draws, so the result is the client
// area only.
Rect frame(const QWidget& window, const ScreenSpace& space) {
  const QRect g = window.geometry();
  return space.flip(Rect{{double(g.x()), double(g.y())}, {double(g.width()), double(g.height())}});
}

namespace {

// A window may host several view graphs (its content and parts drawn apart); all are counted.
std::size_t countInWindow(QWidget* window, std::size_t (*count)(const ViewGraph&)) {
  if (!window) return 0;
  std::size_t total = 0;
  // findChildren does not return the window itself, so a window that is a HostingView is counted
  // here first; with two more inside it, three graphs are summed.
  if (auto* self = dynamic_cast<HostingView*>(window)) total += count(self->graph());
  for (HostingView* hosted : window->findChildren<HostingView*>()) total += count(hosted->graph());
  return total;
}

}  // namespace

std::size_t rollingNumbers(QWidget* window) { return countInWindow(window, NumberRollProbe::count); }

std::size_t liveLevels(QWidget* window) { return countInWindow(window, LiveLevelProbe::count); }

}  // namespace vorbel::WindowProbe
