#pragma once
// The GPU clients a process holds open, from the DRM usage lines of /proc/PID/fdinfo: the
// engine time each client has used and the memory resident for it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace vorbel {

struct DRMClient {
  std::string driver;                    // drm-driver
  std::string pdev;                      // drm-pdev
  std::optional<std::uint64_t> clientID;  // drm-client-id
  std::uint64_t engineNanoseconds = 0;   // sum of every drm-engine-<engine>
  std::uint64_t residentBytes = 0;       // sum of every drm-resident-<region>

  // Clients are the same when driver, device and id agree; a client without an id is its own.
  std::optional<std::tuple<std::string, std::string, std::uint64_t>> identity() const {
    if (!clientID) return std::nullopt;
    return std::make_tuple(driver, pdev, *clientID);
  }
  bool operator==(const DRMClient&) const = default;
};

// One fdinfo text; none when it describes no DRM client.
std::optional<DRMClient> parseDRMFdinfo(std::string_view text);

// a + b, or the largest value when that overflows.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b);

}  // namespace vorbel
