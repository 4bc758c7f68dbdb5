#pragma once
// On a new user's first launch: whether the floating panel starts on the local-AI layout or the
// general one, judged from this Mac's first samples.
#include <chrono>

namespace vorbel {

struct MetricsSnapshot;

namespace FloatingPanelFirstRun {

// A first run still undecided after this long proceeds as `general`.
inline constexpr std::chrono::seconds giveUpAfter{10};

enum class Verdict { localAI, general, undecided };

// Ollama statistics (even with no model) mean local AI; a reason for their absence means
// general; no snapshot, or neither, is not decided yet.
Verdict verdict(const MetricsSnapshot* snapshot);

}  // namespace FloatingPanelFirstRun
}  // namespace vorbel
