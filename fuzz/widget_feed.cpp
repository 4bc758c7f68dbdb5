// links: zidedez_uzar
// The widgets' feed file from any bytes: a feed or an error, never a crash. Whatever decodes
// encodes again (or refuses cleanly) and reads back the same, also once every machine is
// stopped as the app does when it quits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "ZidedezUzar/WidgetFeed/SharedSnapshotFile.h"

namespace {

void roundTrip(const vorbel::SharedSnapshotFile& file) {
  const auto encoded = file.encode();
  if (!encoded) return;
  const auto again = vorbel::SharedSnapshotFile::decode(*encoded);
  if (!again || !(*again == file)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorbel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto file = SharedSnapshotFile::decode(text);
  if (!file) return 0;
  (void)file->isOld(file->writtenAt);
  for (const SharedMachine& machine : file->machines) {
    if (!file->machine(machine.info.id)) std::abort();
  }
  roundTrip(*file);
  roundTrip(file->stopping(std::nullopt, file->writtenAt));
  return 0;
}
