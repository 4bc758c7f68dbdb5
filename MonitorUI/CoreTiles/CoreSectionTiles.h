#pragma once
// The core tiles as an expanded card section places them.
#include "MonitorUI/Cards/ExpandedSections.h"

#include <optional>

namespace vorbel {

// The tile of a core kind (mosaic, core type split, per-core bars, top apps); none for others.
std::optional<View> coreSectionTile(const SectionTile& tile);

}  // namespace vorbel
