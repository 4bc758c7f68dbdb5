#pragma once
// The tiles of the expanded card's CPU section, and the neural engine tile of its GPU section.
#include "MonitorUI/Cards/ExpandedSections.h"

#include <optional>

namespace vorbel {

// The tile of a CPU-section kind (mosaic, core type split, per-core bars, top apps) or the
// neural engine; none for the other kinds.
std::optional<View> coreSectionTile(const SectionTile& tile);

}  // namespace vorbel
