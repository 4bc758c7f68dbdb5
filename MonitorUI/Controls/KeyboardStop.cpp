#include "MonitorUI/Controls/KeyboardStop.h"

#include "Platform/ViewKit/Interaction.h"

namespace vorbel {

View keyboardStop(View control, std::string id, std::function<void()> press) {
  return control.focusable(true, std::move(id)).onKeyPress(Key::space, [press = std::move(press)] {
    if (press) press();
    return KeyPressResult::handled;
  });
}

}  // namespace vorbel
