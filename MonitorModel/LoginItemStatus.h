#pragma once
// Whether the application opens at login, as the system reports it.
#include <optional>
#include <string_view>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class LoginItemStatus { off, on, needsApproval, unavailable };

template <>
struct RawValues<LoginItemStatus> {
  static constexpr std::array<std::string_view, 4> values{"off", "on", "needsApproval",
                                                          "unavailable"};
};

// The note shown under the switch; none for off and on.
constexpr std::optional<std::string_view> note(LoginItemStatus status) {
  switch (status) {
    case LoginItemStatus::needsApproval: return "Needs approval in the system settings";
    case LoginItemStatus::unavailable: return "Check the startup apps in the system settings";
    default: return std::nullopt;
  }
}

}  // namespace vorbel
