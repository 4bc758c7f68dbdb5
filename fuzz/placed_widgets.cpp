// links: widget_configuration
// The widget host's placed-widgets file from any bytes: the widgets it holds or an error, never
// a crash. What decodes encodes without failing (the unread entries as they were) and reads back
// the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "VorbelWidgets/Configuration/PlacedWidgets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorbel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto placed = PlacedWidgets::decode(text);
  if (!placed) return 0;
  (void)statPicks(*placed);
  const auto again = PlacedWidgets::decode(placed->encode());
  if (!again || again->widgets != placed->widgets || again->unreadEntries != placed->unreadEntries) std::abort();
  return 0;
}
