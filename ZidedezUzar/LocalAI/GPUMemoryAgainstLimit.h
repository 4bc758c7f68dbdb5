#pragma once
// GPU memory in use against the GPU working-set limit, in gigabytes ("5.5 / 48 GB").
#include <cstdint>
#include <optional>
#include <string>

#include "ZidedezUzar/Snapshot/StatText.h"

namespace vorbel {

struct GPUMemoryAgainstLimit {
  std::string used;
  std::string limit;

  // None when either count is absent, the limit is 0, or a figure cannot be formatted.
  static std::optional<GPUMemoryAgainstLimit> make(std::optional<std::uint64_t> usedBytes,
                                                   std::optional<std::uint64_t> limitBytes);

  StatText text() const { return {used + " / " + limit, "GB"}; }
  std::string spoken() const { return used + " of " + limit + " gigabytes"; }
  // The widest text, for reserving room.
  static StatText widest() { return {"999 / 999", "GB"}; }

  bool operator==(const GPUMemoryAgainstLimit&) const = default;
};

}  // namespace vorbel
