#pragma once
// A control as a stop of the keyboard's Tab walk: while it holds the focus it wears the kit's
// focus ring, and Space (or Return) presses it.
#include <functional>
#include <string>

#include "Platform/ViewKit/View.h"

namespace vorbel {

// `id` names the stop (unique within its window); `press` is what a click would do. Without
// one, the keys press the control itself, as a click does (a menu button shows its menu).
View keyboardStop(View control, std::string id, std::function<void()> press = nullptr);

}  // namespace vorbel
