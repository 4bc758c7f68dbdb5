#pragma once
#include <cstdint>
#include <functional>

namespace vorbel {

// One process: its pid with its start time, so a reused pid is a new process.
struct ProcessKey {
  std::int32_t pid = 0;
  std::uint64_t startTime = 0;
  auto operator<=>(const ProcessKey&) const = default;
};

}  // namespace vorbel

template <>
struct std::hash<vorbel::ProcessKey> {
  std::size_t operator()(const vorbel::ProcessKey& key) const noexcept {
    return std::hash<std::uint64_t>()(key.startTime * 1'000'003u ^ std::uint32_t(key.pid));
  }
};
