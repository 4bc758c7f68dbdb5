/*
 * Turns one fdinfo text into a client record by scanning its lines for "drm-" keys. Engine times
 * and resident memory are summed over their lines, with sums that stop at the largest value
 * instead of wrapping. Unknown keys are passed over, and an amount that cannot be read adds
 * nothing.
 */
#include "MachineSensors/Sampling/Linux/DRMFdinfo.h"

#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel {
namespace {

// "1234 KiB", "5 MiB", "7" (bytes) or "12 ns".
std::optional<std::uint64_t> amount(std::string_view text) {
  // nextWord takes the number off the front, which leaves the unit in `text`.
  const auto number = KernelText::unsignedNumber(KernelText::nextWord(text));
  if (!number) return std::nullopt;
  const std::string_view unit = KernelText::trimmed(text);
  std::uint64_t scale = 1;
  if (unit == "KiB") scale = 1ULL << 10;
  else if (unit == "MiB") scale = 1ULL << 20;
  else if (unit == "GiB") scale = 1ULL << 30;
  else if (!unit.empty() && unit != "ns") return std::nullopt;
  // Checked before multiplying, since the product would wrap: for GiB the largest number accepted
  // is 17179869183.
  if (*number > UINT64_MAX / scale) return std::nullopt;
  return *number * scale;
}

}  // namespace

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::optional<DRMClient> parseDRMFdinfo(std::string_view text) {
  DRMClient client;
  bool isDRM = false;
  while (!text.empty()) {
    const std::string_view line = KernelText::nextLine(text);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !line.starts_with("drm-")) continue;
    const std::string_view key = line.substr(0, colon);
    const std::string_view value = KernelText::trimmed(line.substr(colon + 1));
    if (key == "drm-driver") {
      client.driver = value;
      isDRM = true;
    } else if (key == "drm-pdev") {
      client.pdev = value;
    } else if (key == "drm-client-id") {
      client.clientID = KernelText::unsignedNumber(value);
    } else if (key.starts_with("drm-engine-") && !key.starts_with("drm-engine-capacity-")) {
      // Capacity lines share the engine prefix but tell how many engines there are, so the
      // condition above keeps them out of the time sum.
      if (const auto ns = amount(value)) {
        client.engineNanoseconds = saturatingAdd(client.engineNanoseconds, *ns);
      }
    } else if (key.starts_with("drm-resident-")) {
      if (const auto bytes = amount(value)) {
        client.residentBytes = saturatingAdd(client.residentBytes, *bytes);
      }
    }
  }
  // The driver line is what marks a text as a DRM client; other drm- lines alone do not suffice.
  if (!isDRM) return std::nullopt;
  return client;
}

}  // namespace vorbel
