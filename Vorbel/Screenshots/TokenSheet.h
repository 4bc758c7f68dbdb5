#pragma once
// One picture of the kit's design tokens side by side: every colour by name over the
// background it is meant for, the text and icon opacities with their roles, the heat ramp, the
// look of each state, the stat labels in each label mode, and value texts in their sizes and
// colours. The colours are read from the theme, never restated, so the sheet always shows the
// tokens as they are; only the last section ("Values") takes its numbers from the snapshot.
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {

struct TokenSheet {
  static constexpr double width = 760;

  MetricsSnapshot snapshot;

  bool operator==(const TokenSheet&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
