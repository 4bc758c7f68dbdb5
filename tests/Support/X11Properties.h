#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Desktop/Windows/X11Selections.h"

namespace vorbel::testing {

// A window's 32-bit property as the X server holds it (empty when it is unset or of another format).
inline std::vector<std::uint32_t> x11Property(xcb_connection_t* connection, xcb_window_t window, const std::string& name) {
  std::vector<std::uint32_t> values;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, x11Atom(connection, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
  if (reply && reply->format == 32) {
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    values.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return values;
}

}  // namespace vorbel::testing
