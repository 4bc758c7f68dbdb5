// links: vorbel_app
// The update feed from any bytes: a version and an https release page, or an error, never a
// crash. A version the feed names is never newer than itself, and of two versions at most one is
// newer than the other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Vorbel/Services/Updates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorbel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto entry = UpdateFeedEntry::parse(text);
  if (!entry) return 0;
  if (isNewerVersion(entry->version, entry->version)) std::abort();
  for (const std::string_view current : {"1.0.0", "0", "", "2.10.1"}) {
    if (isNewerVersion(entry->version, current) && isNewerVersion(current, entry->version)) std::abort();
  }
  return 0;
}
