#pragma once
// A closed window (hidden by the program, not minimised) need not keep its window on the
// display nor the picture Qt keeps of it, as large as the window: both go once it has stayed
// closed for a while, with the heap they leave free, and showing makes them again. Windows that
// open often keep them a little while, so a quick reopening does not make them anew.
#include <QHideEvent>
#include <QWidget>

#include <chrono>
#include <functional>

namespace vorbel {

// The dropdown, the floating panel and their shadows are often opened again soon after they
// closed: their native windows wait that long.
inline constexpr std::chrono::seconds kPanelWindowWait{20};

// Called from `window`'s hideEvent; `destroy` is the window's own QWidget::destroy (protected),
// with what goes along with the native window.
void letNativeWindowGoWhenClosed(QWidget& window, const QHideEvent& event, std::chrono::milliseconds after,
                                 std::function<void()> destroy);

}  // namespace vorbel
