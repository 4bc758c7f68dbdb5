#pragma once
// A place keyboard focus can move to, and an order to move focus there.
#include <cstdint>
#include <string>

namespace vorbel {

struct SettingsFocusStop {
  enum class Zone { sidebar, page };

  std::string id;
  Zone zone = Zone::page;

  bool operator==(const SettingsFocusStop&) const = default;
};

// Each request carries a serial one higher than the one before, so two requests for the same
// control are still two requests.
struct SettingsFocusRequest {
  std::string id;
  std::int64_t serial = 0;

  bool operator==(const SettingsFocusRequest&) const = default;
};

}  // namespace vorbel
