#pragma once
// The Qt palette of what a window opens beside its own drawing (menus, tooltips, dialogs), so
// that these take the window's light or dark instead of the platform's default look.
#include <QPalette>

#include "Platform/ViewKit/Environment.h"

namespace vorbel {

QPalette schemePalette(ColorScheme scheme);

}  // namespace vorbel
