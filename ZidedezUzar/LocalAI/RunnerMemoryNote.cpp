/*
 * Decides whether a runner's memory deserves a remark and words it, using the absence of a byte
 * count to mean that the memory could not be read.
 */
#include "ZidedezUzar/LocalAI/RunnerMemoryNote.h"

#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {

std::optional<RunnerMemoryNote> RunnerMemoryNote::make(const std::optional<RunnerMemory>& memory,
                                                       bool listsModels) {
  if (!memory) return std::nullopt;
  // Tested before listsModels, so unreadable memory is noted even when models are listed. Past
  // this point heldMemory() is not null.
  if (memory->isCannotSee()) return cannotSee();
  if (listsModels) return std::nullopt;
  const std::uint64_t total = memory->heldMemory()->totalBytes();
  // Exactly 536,870,912 bytes already gives a note.
  if (total < heldThreshold) return std::nullopt;
  return heldWithNothingListed(total);
}

std::string RunnerMemoryNote::words() const {
  if (!heldBytes_) return "Vorbel can't see this runner's memory";
  return "Holds " + StatFormat::gibibytesText(*heldBytes_) + " with nothing listed";
}

}  // namespace vorbel
