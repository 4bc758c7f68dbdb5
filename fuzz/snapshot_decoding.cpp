// links: zidedez_uzar
// Decoding a snapshot from any bytes must give a snapshot or an error, never a crash; whatever
// decodes gives the figures a view derives from it (slowdown, models' memory and details) and
// must encode again (or refuse cleanly) and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ZidedezUzar/Snapshot/SnapshotCoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorbel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto snapshot = SnapshotCoding::decodeSnapshot(text);
  if (!snapshot) return 0;
  (void)snapshot->gpuSlowdown();
  if (snapshot->ollama) {
    (void)snapshot->ollama->gpuBytes();
    (void)snapshot->ollama->cpuBytes();
    for (const OllamaModel& model : snapshot->ollama->models) (void)model.detailText();
  }
  const auto encoded = SnapshotCoding::encode(*snapshot);
  if (!encoded) return 0;
  const auto again = SnapshotCoding::decodeSnapshot(*encoded);
  if (!again || !(*again == *snapshot)) std::abort();
  return 0;
}
