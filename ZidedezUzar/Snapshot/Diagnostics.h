#pragma once
// A short plain-text summary of the feedback facts and of which readings the newest snapshot
// of this machine holds.
#include <string>

#include "ZidedezUzar/Snapshot/FeedbackFacts.h"

namespace vorbel {

struct MetricsSnapshot;

namespace Diagnostics {

// `snapshot` may be null: no reading yet.
std::string text(const FeedbackFacts& facts, const MetricsSnapshot* snapshot);

}  // namespace Diagnostics
}  // namespace vorbel
