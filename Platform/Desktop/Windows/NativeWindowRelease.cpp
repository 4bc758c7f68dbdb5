#include "Platform/Desktop/Windows/NativeWindowRelease.h"

#include "Platform/Base/FreedMemory.h"

#include <QTimer>

#include <utility>

namespace vorbel {

void letNativeWindowGoWhenClosed(QWidget& window, const QHideEvent& event, std::chrono::milliseconds after,
                                 std::function<void()> destroy) {
  if (event.spontaneous()) return;  // minimised, or another desktop shown
  QTimer::singleShot(after, &window, [w = &window, destroy = std::move(destroy)] {
    if (w->isVisible() || !w->testAttribute(Qt::WA_WState_Created)) return;
    destroy();
    returnFreedMemory();  // the picture, back to the system
  });
}

}  // namespace vorbel
