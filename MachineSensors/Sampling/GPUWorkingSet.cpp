/*
 * Works out how much memory the GPU may hold and remembers it. refresh() runs the queries,
 * combines the answers through limit() and stores a known result under the mutex; cached() returns
 * the last stored one. live() supplies queries that read the VRAM size from a kernel file.
 */
#include "MachineSensors/Sampling/GPUWorkingSet.h"

#include <algorithm>

#include "MachineSensors/Sampling/Linux/GPUDevice.h"
#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel {

GPUWorkingSet::Queries GPUWorkingSet::live(const std::filesystem::path& root) {
  return {[root]() -> std::uint64_t {
            const auto gpu = findGPUDevice(root);
            // Another driver or no card gives 0, which limit() takes as no recommendation.
            if (!gpu || gpu->driver != GPUDevice::Driver::amdgpu) return 0;
            const auto text = readKernelText(gpu->device / "mem_info_vram_total");
            return text ? KernelText::unsignedNumber(*text).value_or(0) : 0;
          },
          []() -> std::optional<std::uint32_t> { return std::nullopt; }};
}

GPUWorkingSet& GPUWorkingSet::shared() {
  static GPUWorkingSet cell;
  return cell;
}

std::optional<std::uint64_t> GPUWorkingSet::limit(std::uint64_t recommended,
                                                  std::optional<std::uint32_t> wiredLimitMB) {
  const bool hasRecommended = recommended != 0;
  if (wiredLimitMB && *wiredLimitMB != 0) {
    // Widening to 64 bits before the shift keeps large settings from overflowing: 8192 MiB becomes
    // 8589934592 bytes.
    const std::uint64_t wiredBytes = std::uint64_t(*wiredLimitMB) << 20;
    return hasRecommended ? std::max(recommended, wiredBytes) : wiredBytes;
  }
  if (hasRecommended) return recommended;
  return std::nullopt;
}

std::optional<std::uint64_t> GPUWorkingSet::refresh(const Queries& queries) {
  // An unset query counts as an unknown value.
  const std::uint64_t recommended = queries.recommended ? queries.recommended() : 0;
  const auto wired = queries.wiredLimitMB ? queries.wiredLimitMB() : std::nullopt;
  const auto found = limit(recommended, wired);
  if (!found) return std::nullopt;
  std::lock_guard lock(mutex_);
  limit_ = found;
  return found;
}

std::optional<std::uint64_t> GPUWorkingSet::cached() const {
  std::lock_guard lock(mutex_);
  return limit_;
}

}  // namespace vorbel
