#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "ZidedezUzar/LocalAI/RunnerMemory.h"

namespace vorbel {

// A one-line remark on runner memory the model list does not explain.
class RunnerMemoryNote {
 public:
  static constexpr std::uint64_t heldThreshold = 536'870'912;  // 512 MiB

  static RunnerMemoryNote heldWithNothingListed(std::uint64_t bytes) {
    return RunnerMemoryNote(bytes);
  }
  static RunnerMemoryNote cannotSee() { return RunnerMemoryNote(std::nullopt); }

  // The note for a runner's memory reading, or none.
  static std::optional<RunnerMemoryNote> make(const std::optional<RunnerMemory>& memory,
                                              bool listsModels);

  // The bytes held while nothing is listed; none for `cannotSee`.
  std::optional<std::uint64_t> heldBytes() const { return heldBytes_; }
  bool isCannotSee() const { return !heldBytes_; }
  std::string words() const;

  bool operator==(const RunnerMemoryNote&) const = default;

 private:
  explicit RunnerMemoryNote(std::optional<std::uint64_t> heldBytes) : heldBytes_(heldBytes) {}
  std::optional<std::uint64_t> heldBytes_;
};

}  // namespace vorbel
