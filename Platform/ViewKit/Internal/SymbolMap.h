#pragma once
// Inside the view kit: system symbol names mapped to Material Icons code points.
#include <optional>
#include <string_view>

namespace vorbel {

// The Material Icons code point drawn for a system symbol name; absent for unknown names.
std::optional<char32_t> materialCodepoint(std::string_view systemName);

}  // namespace vorbel
