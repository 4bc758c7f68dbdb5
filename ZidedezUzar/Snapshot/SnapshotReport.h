#pragma once
// A plain-text dump of one snapshot, one labelled line per reading ("cpu.load: 42%"), with the
// values formatted as they read on screen.
#include <string>
#include <vector>

namespace vorbel {

struct ChipProfile;
struct MetricsSnapshot;

namespace SnapshotReport {

std::vector<std::string> lines(const MetricsSnapshot& snapshot, const ChipProfile& chip);

}  // namespace SnapshotReport
}  // namespace vorbel
