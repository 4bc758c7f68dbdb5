#include "MachineSensors/Sampling/Linux/ProcessListing.h"

namespace vorbel {

ProcessListing::ProcessListing(const std::filesystem::path& root) : files_(root, DescriptorBudget::shared()) {}

std::vector<std::int32_t> ProcessListing::pids() {
  if (!inTick_) return files_.listPIDs();
  if (!listed_) listed_ = files_.listPIDs();
  return *listed_;
}

}  // namespace vorbel
