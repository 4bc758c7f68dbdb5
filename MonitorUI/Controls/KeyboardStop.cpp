#include "MonitorUI/Controls/KeyboardStop.h"

#include "Platform/ViewKit/Interaction.h"

namespace vorbel {

View keyboardStop(View control, std::string id, std::function<void()> press) {
  View stop = control.focusable(true, std::move(id));
  if (!press) return stop;
  return stop.onKeyPress(Key::space, [press = std::move(press)] {
    press();
    return KeyPressResult::handled;
  });
}

}  // namespace vorbel
