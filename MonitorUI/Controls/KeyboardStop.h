#pragma once
// A control as a stop of the keyboard's Tab walk: while it holds the focus it wears the kit's
// focus ring (never for a click), and Space or Return presses it. Buttons that pick one of a
// few, side by side, take the arrows as well; a slider-like control steps with them.
#include <string>

#include "Platform/ViewKit/View.h"

namespace vorbel {

// `id` names the stop (unique within its window); Space and Return press the first enabled
// control inside `control`, as a click would.
View keyboardStop(View control, std::string id);

// A row of stops that pick one of a few: Left and Right move to the neighbour and pick it.
View keyboardChoices(ViewList stops, double spacing);

// Left and Down take `step` from the value, Right and Up add it, while `control` (or a stop
// inside it) holds the focus; the value's owner keeps it within its range.
View steppedByArrows(View control, Binding<int> value, int step);

}  // namespace vorbel
