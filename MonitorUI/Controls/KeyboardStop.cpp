/*
 * Adds keyboard handling to controls: a focus stop that can be pressed, a row of choices that
 * follows the arrows, and arrow steps on a bound integer.
 */
#include "MonitorUI/Controls/KeyboardStop.h"

#include "Platform/ViewKit/Interaction.h"

namespace vorbel {

View keyboardStop(View control, std::string id) { return control.focusable(true, std::move(id)).pressedBySpaceAndReturn(); }

View keyboardChoices(ViewList stops, double spacing) {
  return HStack(VerticalAlignment::center, spacing, std::move(stops)).arrowKeysSelect(Axis::horizontal);
}

View steppedByArrows(View control, Binding<int> value, int step) {
  const auto by = [value](int delta) {
    return [value, delta] {
      // Reads the value at the press, so presses add up: with step 5, Right twice takes 10 to 20.
      value.set(value.get() + delta);
      return KeyPressResult::handled;
    };
  };
  return control.onKeyPress(Key::leftArrow, by(-step))
      .onKeyPress(Key::downArrow, by(-step))
      .onKeyPress(Key::rightArrow, by(step))
      .onKeyPress(Key::upArrow, by(step));
}

}  // namespace vorbel
